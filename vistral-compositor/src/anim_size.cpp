/*
 * Animates fixed view sizes by rewriting the styles in a view tree. reconcile_size_anim walks the
 * tree from the root; a view with a size animation and two fixed sides takes part under its key,
 * and the registry carries the motion from one call to the next. The tree must bring target sizes
 * on every call, since the walk overwrites them and would take an in-between size for a new
 * target. The result tells whether a size is still moving.
 */
#include <algorithm>

#include "vistral_compositor/anim.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::anim {

namespace {

bool fixed_px(const plat::layout::LengthOrAuto& d) {
  return d.unit == plat::layout::Unit::Length;
}

struct SizeWalk {
  SizeAnimRegistry::Entries& entries;
  Instant now;
  std::vector<std::uint64_t> seen;
  bool animating = false;

  void visit(ViewCore& core) {
    ViewData& view = ViewAccess::data(core);
    if (view.rare && view.rare->size_animation && view.style && fixed_px(view.style->size.width) &&
        fixed_px(view.style->size.height))
      take_part(view, *view.rare->size_animation);
    for (ViewCore& child : view.children)
      visit(child);
  }

  void take_part(ViewData& view, const SizeAnimSpec& spec) {
    auto& size = view.style->size;
    const float w = size.width.value, h = size.height.value;
    seen.push_back(spec.key);
    auto [it, created] = entries.try_emplace(spec.key);
    SizeAnimEntry& e = it->second;
    if (created) {
      // A size seen for the first time is used at once.
      e = SizeAnimEntry{.from_w = w, .from_h = h, .to_w = w, .to_h = h, .start = now};
    } else if (!(e.to_w == w) || !(e.to_h == h)) {
      // Read before the entry is replaced, so a new target goes on from the current size: 100 to
      // 200, linear and halfway, then sent to 120, runs from 150 to 120.
      const auto [vw, vh] = e.value(now);
      e = SizeAnimEntry{.from_w = vw,
                        .from_h = vh,
                        .to_w = w,
                        .to_h = h,
                        .curve = spec.curve,
                        .start = now,
                        .duration = spec.duration};
    }
    const bool settled = e.done(now);
    const auto [uw, uh] = settled ? std::pair{e.to_w, e.to_h} : e.value(now);
    size.width = plat::layout::LengthOrAuto::length(uw);
    size.height = plat::layout::LengthOrAuto::length(uh);
    if (!settled) animating = true;
  }
};

}  // namespace

std::pair<float, float> SizeAnimEntry::value(Instant now) const {
  const float p = eased(curve, start, duration, now);
  return {from_w + (to_w - from_w) * p, from_h + (to_h - from_h) * p};
}

bool SizeAnimEntry::done(Instant now) const {
  return anim::done(start, duration, now);
}

bool SizeAnimRegistry::is_animating(std::uint64_t key, Instant now) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && !it->second.done(now);
}

bool reconcile_size_anim(ViewCore& root, SizeAnimRegistry& registry, Instant now) {
  SizeWalk walk{registry.entries_, now, {}, false};
  walk.visit(root);
  // A view that left, or whose size is no longer fixed, loses its entry; on return it takes its
  // size at once.
  std::erase_if(registry.entries_, [&](const auto& e) {
    return std::find(walk.seen.begin(), walk.seen.end(), e.first) == walk.seen.end();
  });
  return walk.animating;
}

}  // namespace vistral_compositor::anim
