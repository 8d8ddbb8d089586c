/*
 * Animates mounted nodes between frames: entries carry a node's properties from old to new values,
 * and ghosts keep drawing content that has left or been replaced. record_live_exits paints due
 * subtrees into live_exits_; reconcile turns such a recording into a ghost when its key leaves or
 * its version changes, and writes the in-between values into the nodes. prepare_underlays then
 * hands some ghosts to their nodes and notes their keys, so it must run before replay_ghosts,
 * which draws the rest.
 */
#include "vistral_compositor/anim.hpp"

#include <algorithm>
#include <cmath>

#include "vistral_compositor/render/rango.hpp"

namespace vistral_compositor::anim {

namespace {

Affine lerp_affine(const Affine& from, const Affine& to, double p) {
  return {from.a + (to.a - from.a) * p, from.b + (to.b - from.b) * p, from.c + (to.c - from.c) * p,
          from.d + (to.d - from.d) * p, from.e + (to.e - from.e) * p, from.f + (to.f - from.f) * p};
}

bool listed(const std::vector<std::uint64_t>& keys, std::uint64_t key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Ghosts keep the rest of the recording and start now.
Ghost ghost_from(LiveExit recording, Instant now) {
  recording.at = now;
  return recording;
}

}  // namespace

Duration elapsed(Instant start, Instant now) {
  return now > start ? std::chrono::duration_cast<Duration>(now - start) : Duration::zero();
}

float seconds(Duration d) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = d - whole;
  return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

// The duration must not be zero; eased answers that case before it calls this. Time past the end
// stays at 1, so 300 ms of 200 ms gives 1.
float progress(Duration elapsed, Duration duration) {
  return std::min(seconds(elapsed) / seconds(duration), 1.f);
}

float eased(Curve curve, Instant start, Duration duration, Instant now) {
  if (duration == Duration::zero()) return 1.f;
  return curve(progress(elapsed(start, now), duration));
}

bool done(Instant start, Duration duration, Instant now) {
  return elapsed(start, now) >= duration;
}

AnimProps props_of(const MountedNode& node) {
  return {node.raro().transform, node.alpha, node.radius, node.fill};
}

void write_props(MountedNode& node, const AnimProps& props) {
  if (props.transform || node.rare) node.raro_mut().transform = props.transform;
  node.alpha = props.opacity;
  node.radius = props.radius;
  node.fill = props.fill;
}

AnimProps AnimEntry::value(Instant now) const {
  const float p = eased(curve, start, duration, now);
  const double pd = p;
  AnimProps v;
  if (from.transform || to.transform)
    v.transform =
        lerp_affine(from.transform.value_or(Affine{}), to.transform.value_or(Affine{}), pd);
  // An unset opacity counts as 1: from 0 to unset at p = 0.25 gives 0.25.
  if (from.opacity || to.opacity) {
    const float a = from.opacity.value_or(1.f), b = to.opacity.value_or(1.f);
    v.opacity = a + (b - a) * p;
  }
  v.radius = from.radius + (to.radius - from.radius) * pd;
  // Colours blend only when both ends have one; otherwise the target's fill, or its absence,
  // applies from the first frame.
  if (from.fill && to.fill) {
    const Color& a = *from.fill;
    const Color& b = *to.fill;
    v.fill = Color{a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p,
                   a.a + (b.a - a.a) * p};
  } else {
    v.fill = to.fill;
  }
  return v;
}

bool AnimEntry::done(Instant now) const {
  return anim::done(start, duration, now);
}

std::optional<Affine> Ghost::xf(Instant now) const {
  if (!exit_to) return std::nullopt;
  const double p = eased(curve, at, duration, now);
  const Affine m = lerp_affine(Affine{}, *exit_to, p);
  const double ax = anchor_x, ay = anchor_y;
  // Moves the anchor to the origin, applies the matrix and moves back: with anchor (100, 50) and a
  // finished scale of 0.5, the point (120, 50) lands on (110, 50).
  return Affine::translate(ax, ay) * m * Affine::translate(-ax, -ay);
}

float Ghost::alpha(Instant now) const {
  if (hold) return done(now) ? 0.f : 1.f;
  return 1.f - eased(curve, at, duration, now);
}

bool Ghost::done(Instant now) const {
  return anim::done(at, duration, now);
}

const Ghost* AnimRegistry::ghost(std::uint64_t key) const {
  for (const auto& [k, g] : ghosts_)
    if (k == key) return &g;
  return nullptr;
}

// One ghost per key: a new one replaces the old and goes to the end, so replay_ghosts draws it
// last.
void AnimRegistry::start_ghost(std::uint64_t key, Ghost ghost) {
  std::erase_if(ghosts_, [&](const auto& g) { return g.first == key; });
  ghosts_.emplace_back(key, std::move(ghost));
}

// Nodes must arrive with their target values, because this reads them as targets and then
// overwrites them with in-between ones; a second pass over the same nodes would take those for new
// targets. Returns true while an entry or a ghost still needs frames.
bool AnimRegistry::reconcile(std::span<MountedNode> nodes, Instant now) {
  std::vector<std::uint64_t> seen, live, cancel;
  bool running = false;
  for (MountedNode& node : nodes) {
    if (!node.rare || !node.rare->animation) continue;
    const AnimSpec& spec = *node.rare->animation;
    const std::uint64_t key = spec.key;
    const AnimProps current = props_of(node);
    seen.push_back(key);
    bool restart = false;

    // An exiting node is still in the list and animates itself, so its recording is kept and a
    // ghost under its key is dropped at the end.
    if (spec.exit) {
      live.push_back(key);
      cancel.push_back(key);
    } else if (spec.version) {
      live.push_back(key);
      auto [stored, fresh] = versions_.try_emplace(key, *spec.version);
      if (!fresh && stored->second != *spec.version) {
        stored->second = *spec.version;
        restart = true;
        if (auto rec = live_exits_.find(key); rec != live_exits_.end()) {
          LiveExit recording = std::move(rec->second);
          live_exits_.erase(rec);
          // These follow the new spec, while duration and curve stay as recorded.
          recording.exit_to = spec.exit_to;
          recording.underlay = spec.underlay;
          recording.hold = spec.hold;
          start_ghost(key, ghost_from(std::move(recording), now));
        }
      }
    }

    auto [it, created] = entries_.try_emplace(key);
    AnimEntry& entry = it->second;
    if (created) {
      entry.to = current;
      entry.from = current;
      entry.start = now;
      if (spec.enter) {
        entry.from.opacity = 0.f;
        if (spec.enter_from) entry.from.transform = spec.enter_from;
        entry.duration = spec.duration;
        entry.curve = spec.curve;
      } else {
        entry.duration = Duration::zero();
      }
    }
    if (restart) {
      // A restart begins from the new values, not from where the old animation stood; only
      // enter_from and fade make the two ends differ.
      entry.from = current;
      if (spec.enter_from) entry.from.transform = spec.enter_from;
      if (spec.fade) entry.from.opacity = 0.f;
      entry.to = current;
      entry.start = now;
      entry.duration = spec.duration;
      entry.curve = spec.curve;
    } else if (!(entry.to == current)) {
      // Taken before `to` changes, so that the motion goes on from the current value: a linear
      // fade from 0 to 1 turned back to 0 halfway starts at 0.5.
      entry.from = entry.value(now);
      entry.to = current;
      entry.start = now;
      entry.duration = spec.duration;
      entry.curve = spec.curve;
    }

    const bool settled = entry.done(now);
    // A settled node gets the target itself, because value() would turn an unset opacity that was
    // faded in into a set 1, which the repaint cache counts as an effect.
    write_props(node, settled ? entry.to : entry.value(now));
    if (!settled) running = true;
  }

  // A key not seen this frame is forgotten at once.
  std::erase_if(entries_, [&](const auto& e) { return !listed(seen, e.first); });
  // A key that comes back later is stored afresh, so its first version causes no restart.
  std::erase_if(versions_, [&](const auto& e) { return !listed(seen, e.first); });

  // Recordings of keys that left become ghosts; those leaving together start in key order, so
  // that the same frames draw them in the same order.
  std::vector<std::uint64_t> leaving;
  for (const auto& [key, rec] : live_exits_)
    if (!listed(live, key)) leaving.push_back(key);
  std::sort(leaving.begin(), leaving.end());
  for (std::uint64_t key : leaving) {
    auto rec = live_exits_.find(key);
    Ghost g = ghost_from(std::move(rec->second), now);
    live_exits_.erase(rec);
    start_ghost(key, std::move(g));
  }

  // A ghost with zero duration is already done here and goes before it is drawn.
  std::erase_if(ghosts_,
                [&](const auto& g) { return listed(cancel, g.first) || g.second.done(now); });
  return running || !ghosts_.empty();
}

void AnimRegistry::prepare_underlays(std::span<MountedNode> nodes, Instant now) {
  underlay_keys_.clear();
  if (ghosts_.empty()) return;
  for (MountedNode& node : nodes) {
    if (!node.rare || !node.rare->animation || !node.rare->animation->version) continue;
    const std::uint64_t key = node.rare->animation->key;
    const Ghost* g = ghost(key);
    if (!g || !g->underlay) continue;
    const float a = g->alpha(now);
    if (!(a > 0.f)) continue;
    auto scene = std::make_shared<plat::vector::Scene>();
    // The rectangle reaches a million units each way, so it does not cut the ghost to the node's
    // box. Opacity is capped because a curve that dips below 0 gives an alpha above 1.
    scene->push_layer({}, std::min(a, 1.f), Affine{},
                      plat::vector::rect_path({-1e6, -1e6, 1e6, 1e6}));
    scene->append(g->scene, g->xf(now));
    scene->pop_layer();
    node.underlay = std::move(scene);
    underlay_keys_.push_back(key);
  }
}

bool AnimRegistry::toca_refrescar(std::uint64_t key, Instant now) const {
  const auto rec = live_exits_.find(key);
  return rec == live_exits_.end() || elapsed(rec->second.at, now) >= kLiveExitRefresh;
}

std::vector<LiveExitNode> AnimRegistry::live_exit_nodes(std::span<const MountedNode> nodes,
                                                        Instant now) const {
  std::vector<LiveExitNode> due;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MountedNode& node = nodes[i];
    if (!node.rare || !node.rare->animation) continue;
    const AnimSpec& spec = *node.rare->animation;
    // Nodes with neither a version nor an exit are not recorded. The clamp keeps the range at one
    // node or more and inside the list.
    if ((spec.version || spec.exit) && toca_refrescar(spec.key, now))
      due.push_back({i, std::clamp(node.subtree_end, i + 1, nodes.size()), spec.key});
  }
  return due;
}

void AnimRegistry::store_live_exit_en(std::uint64_t key, plat::vector::Scene scene, float anchor_x,
                                      float anchor_y, const AnimSpec& spec, Instant now) {
  // `at` is the recording time here, which toca_refrescar compares; ghost_from later replaces it
  // with the ghost's start.
  live_exits_.insert_or_assign(key, LiveExit{.exit_to = spec.exit_to,
                                             .scene = std::move(scene),
                                             .at = now,
                                             .duration = spec.duration,
                                             .curve = spec.curve,
                                             .anchor_x = anchor_x,
                                             .anchor_y = anchor_y,
                                             .underlay = spec.underlay,
                                             .hold = spec.hold});
}

bool AnimRegistry::replay_ghosts(plat::vector::Scene& scene, Instant now, float width,
                                 float height) const {
  const auto window = plat::vector::rect_path({0.0, 0.0, double{width}, double{height}});
  for (const auto& [key, g] : ghosts_) {
    if (listed(underlay_keys_, key)) continue;
    float opacity = 1.f;
    if (g.hold) {
      if (g.done(now)) continue;
    } else {
      opacity = 1.f - eased(g.curve, g.at, g.duration, now);
      if (!(opacity > 0.f)) continue;
    }
    scene.push_layer({}, std::clamp(opacity, 0.f, 1.f), Affine{}, window);
    scene.append(g.scene, g.xf(now));
    scene.pop_layer();
  }
  return !ghosts_.empty();
}

void AnimRegistry::clear_exits() {
  ghosts_.clear();
  live_exits_.clear();
}

void record_live_exits(AnimRegistry& registry, std::span<MountedNode> nodes,
                       const ComputedLayout& layout, vistral_text::TypesetterProsa& typesetter,
                       Instant now) {
  for (const LiveExitNode& due : registry.live_exit_nodes(nodes, now)) {
    MountedNode& node = nodes[due.index];
    // The underlay is set aside while painting, since otherwise the recording would also hold the
    // ghost of the content before it, and so on with each change.
    auto underlay = std::move(node.underlay);
    plat::vector::Scene recording;
    const PaintFrame frame{nodes, layout, std::nullopt, std::nullopt};
    render::rango::paint_range(recording, frame, typesetter, due.index, due.end);
    node.underlay = std::move(underlay);
    // The node's centre becomes the anchor for exit_to; a node without a layout uses (0, 0).
    float ax = 0.f, ay = 0.f;
    if (auto r = layout.get(node.layout_node)) {
      ax = r->x + r->w * 0.5f;
      ay = r->y + r->h * 0.5f;
    }
    registry.store_live_exit_en(due.key, std::move(recording), ax, ay, *node.rare->animation, now);
  }
}

}  // namespace vistral_compositor::anim
