// Animations of a tree that is rebuilt every frame. A view only states what should animate (its
// `AnimSpec`); the registry remembers, per key, the running interpolation of the node's
// transform, opacity, radius and fill, a recent recording of the node for when it leaves, and
// the ghosts of nodes that left or whose content version changed.
//
// One frame, with one instant `now` (nothing here reads a clock):
//
//   bool busy = registry.reconcile(mounted.nodes, now);        // writes animated values
//   registry.prepare_underlays(mounted.nodes, now);            // cross-fades beneath nodes
//   render::cache::paint_cached(scene, frame, typesetter, cache);
//   anim::record_live_exits(registry, mounted.nodes, layout, typesetter, now);
//   busy |= registry.replay_ghosts(scene, now, width, height); // over the frame
//
// Size animations (`SizeAnimRegistry`) rewrite the view tree's requested sizes before mounting.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/view.hpp"

namespace vistral_compositor::anim {

using Instant = std::chrono::steady_clock::time_point;
using plat::vector::Affine;

// Shared timing of every animated value: elapsed = now − start, never negative; progress =
// elapsed / duration in 32-bit seconds, capped at 1; done = elapsed ≥ duration, exactly.
Duration elapsed(Instant start, Instant now);
float progress(Duration elapsed, Duration duration);
// The curve at the progress; 1 for a zero duration, without calling the curve.
float eased(Curve curve, Instant start, Duration duration, Instant now);
bool done(Instant start, Duration duration, Instant now);
// Whole seconds plus nanoseconds / 1e9, as 32-bit floats.
float seconds(Duration d);

// The four animated values of a node.
struct AnimProps {
  std::optional<Affine> transform;
  std::optional<float> opacity;  // the node's `alpha`
  double radius = 0.0;
  std::optional<Color> fill;

  // Exact; a NaN anywhere makes two props unequal.
  bool operator==(const AnimProps&) const = default;
};

// What the node shows now.
AnimProps props_of(const MountedNode& node);
// Replaces the node's transform, alpha, radius and fill.
void write_props(MountedNode& node, const AnimProps& props);

struct AnimEntry {
  AnimProps from;
  AnimProps to;
  Instant start;
  Duration duration{};
  Curve curve = ease_out_cubic;

  // from → to at the eased progress: transforms and opacities against the identity and 1 when
  // one side is absent; a fill only when both sides have one, else `to`'s at once.
  AnimProps value(Instant now) const;
  bool done(Instant now) const;
};

// A recording of a node's painted subtree (a live exit), or the same replayed after the node
// left (a ghost). `at` is when it was recorded, or when the ghost started.
struct Ghost {
  std::optional<Affine> exit_to;
  plat::vector::Scene scene;
  Instant at;
  Duration duration{};
  Curve curve = ease_out_cubic;
  float anchor_x = 0.f;  // the centre of the node's rectangle when recorded
  float anchor_y = 0.f;
  bool underlay = false;
  bool hold = false;

  // The exit transform grown in by the eased progress about the anchor; none without `exit_to`.
  std::optional<Affine> xf(Instant now) const;
  // With `hold` 1 until done, then 0; else 1 − the eased progress (0 for a zero duration).
  float alpha(Instant now) const;
  bool done(Instant now) const;
};
using LiveExit = Ghost;

// A node whose recording is due: its index, its subtree's end and its key.
struct LiveExitNode {
  std::size_t index = 0;
  std::size_t end = 0;
  std::uint64_t key = 0;
  bool operator==(const LiveExitNode&) const = default;
};

// Recordings are refreshed no more often than this.
inline constexpr Duration kLiveExitRefresh = std::chrono::milliseconds(120);

class AnimRegistry {
 public:
  // Matches the mounted nodes against what it remembers: starts, retargets and settles the
  // nodes' animations and writes the values of this instant into them; turns recordings of
  // keys that left (or whose version changed) into ghosts; a node with `exit` back on screen
  // cancels its ghost. True while an animation runs or a ghost exists.
  bool reconcile(std::span<MountedNode> nodes, Instant now);
  // Gives every node whose cross-fade ghost is an underlay that ghost as its `underlay` scene.
  void prepare_underlays(std::span<MountedNode> nodes, Instant now);
  // The nodes (with `exit` or a version) whose recording is missing or at least 120 ms old.
  std::vector<LiveExitNode> live_exit_nodes(std::span<const MountedNode> nodes, Instant now) const;
  // The key has no recording, or its recording is at least 120 ms old.
  bool toca_refrescar(std::uint64_t key, Instant now) const;
  // Keeps `scene` as the key's recording, replacing the previous one.
  void store_live_exit_en(std::uint64_t key, plat::vector::Scene scene, float anchor_x,
                          float anchor_y, const AnimSpec& spec, Instant now);
  // Draws the ghosts that are not underlays over `scene`, oldest first, each in a layer at its
  // opacity clipped to the window. True while a ghost exists.
  bool replay_ghosts(plat::vector::Scene& scene, Instant now, float width, float height) const;
  // Drops every ghost and recording; entries and versions stay.
  void clear_exits();

  const std::unordered_map<std::uint64_t, AnimEntry>& entries() const { return entries_; }
  // Ghosts in the order they were created.
  const std::vector<std::pair<std::uint64_t, Ghost>>& ghosts() const { return ghosts_; }
  const std::vector<std::uint64_t>& underlay_keys() const { return underlay_keys_; }
  bool has_live_exit(std::uint64_t key) const { return live_exits_.contains(key); }

 private:
  const Ghost* ghost(std::uint64_t key) const;
  // Replaces any ghost under `key`; the new one is the youngest.
  void start_ghost(std::uint64_t key, Ghost ghost);

  std::vector<std::uint64_t> underlay_keys_;
  std::unordered_map<std::uint64_t, AnimEntry> entries_;
  std::unordered_map<std::uint64_t, LiveExit> live_exits_;
  std::vector<std::pair<std::uint64_t, Ghost>> ghosts_;
  std::unordered_map<std::uint64_t, std::uint64_t> versions_;
};

// The runtime's recording step: paints each due node's subtree (without the node's own
// underlay) into a scene of its own and stores it, anchored at the centre of the node's
// rectangle ((0, 0) without one).
void record_live_exits(AnimRegistry& registry, std::span<MountedNode> nodes,
                       const ComputedLayout& layout, vistral_text::TypesetterProsa& typesetter,
                       Instant now);

// Size animations: a view with a fixed width and height in pixels and a `size_animation`
// eases from the size it showed to a new requested size.
struct SizeAnimEntry {
  float from_w = 0.f, from_h = 0.f;
  float to_w = 0.f, to_h = 0.f;
  Curve curve = ease_out_cubic;
  Instant start;
  Duration duration{};

  std::pair<float, float> value(Instant now) const;
  bool done(Instant now) const;
};

class SizeAnimRegistry {
 public:
  // The key has an entry whose time is not up.
  bool is_animating(std::uint64_t key, Instant now) const;
  void clear() { entries_.clear(); }

  using Entries = std::unordered_map<std::uint64_t, SizeAnimEntry>;
  const Entries& entries() const { return entries_; }

 private:
  friend bool reconcile_size_anim(ViewCore& root, SizeAnimRegistry& registry, Instant now);
  Entries entries_;
};

// Walks the view tree (before mounting) and rewrites the fixed sizes of size-animated views to
// the size shown at `now`. A size seen for the first time is used at once; a percentage or
// automatic side leaves the view alone. True while a size animation runs.
bool reconcile_size_anim(ViewCore& root, SizeAnimRegistry& registry, Instant now);

}  // namespace vistral_compositor::anim
