/*
 * Animates a node from the rectangle its hero key had before to the one it has now. Each frame,
 * reconcile compares the fresh layout with the remembered rectangles, starts or advances a tween
 * per key, and writes the in-between transform into the node. It must run after layout and before
 * the transforms are read, and its return value tells whether another frame is needed.
 */
#include "vistral_compositor/hero.hpp"

#include <algorithm>
#include <vector>

namespace vistral_compositor::hero {

using plat::vector::Affine;

plat::vector::Affine back_transform(const Rect& now_rect, const Rect& old_rect) {
  const float sx = old_rect.w / std::max(now_rect.w, 1e-6f);
  const float sy = old_rect.h / std::max(now_rect.h, 1e-6f);
  // The shift runs from centre to centre, which goes with scaling about the node's centre.
  const float tx = (old_rect.x + old_rect.w * 0.5f) - (now_rect.x + now_rect.w * 0.5f);
  const float ty = (old_rect.y + old_rect.h * 0.5f) - (now_rect.y + now_rect.h * 0.5f);
  return {sx, 0.0, 0.0, sy, tx, ty};
}

// Keys must be unique within a frame: a second node with the same key would be compared with the
// first one's rectangle.
bool HeroRegistry::reconcile(std::span<MountedNode> nodes, const ComputedLayout& layout,
                             Instant now) {
  std::vector<std::uint64_t> seen;
  bool animating = false;
  for (MountedNode& node : nodes) {
    if (!node.rare || !node.rare->hero) continue;
    const auto rect = layout.get(node.layout_node);
    if (!rect) continue;
    const HeroSpec& spec = *node.rare->hero;
    const std::uint64_t key = spec.key;
    seen.push_back(key);

    auto last = last_rects_.find(key);
    auto tween = tweens_.find(key);
    // A key seen for the first time has no old rectangle, so it is only recorded. A running tween
    // is not restarted when the layout moves again; its target is simply the current rectangle.
    if (last != last_rects_.end() && !(last->second == *rect) && tween == tweens_.end())
      tween = tweens_
                  .insert_or_assign(key, Tween{.from = last->second,
                                               .curve = spec.curve,
                                               .start = now,
                                               .duration = spec.duration})
                  .first;
    if (tween != tweens_.end()) {
      const Tween& tw = tween->second;
      const float span = std::max(anim::seconds(tw.duration), 1e-6f);
      const float t = std::min(anim::seconds(anim::elapsed(tw.start, now)) / span, 1.f);
      if (t >= 1.f) {
        tweens_.erase(tween);
        if (node.rare) node.raro_mut().transform.reset();
      } else {
        const double e = tw.curve(t);
        const Affine b = back_transform(*rect, tw.from);
        // Blends from the old placement at e = 0 to the identity at e = 1: a start scale of 2 is
        // 1.5 at e = 0.5.
        node.raro_mut().transform =
            Affine{b.a + (1.0 - b.a) * e, b.b + (0.0 - b.b) * e, b.c + (0.0 - b.c) * e,
                   b.d + (1.0 - b.d) * e, b.e + (0.0 - b.e) * e, b.f + (0.0 - b.f) * e};
        animating = true;
      }
    }
    last_rects_.insert_or_assign(key, *rect);
  }
  // A key not seen this frame is forgotten, so it does not fly when it comes back.
  auto unseen = [&](const auto& e) {
    return std::find(seen.begin(), seen.end(), e.first) == seen.end();
  };
  std::erase_if(last_rects_, unseen);
  std::erase_if(tweens_, unseen);
  return animating;
}

}  // namespace vistral_compositor::hero
