// Shared-element transitions: a node whose hero key shows up at another place or size than in
// the previous frame is drawn, for the duration, as if it flew from its old rectangle to its new
// one. Run right after the animation registry on the mounted main tree:
//
//   busy |= heroes.reconcile(mounted.nodes, layout, now);
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

#include "vistral_compositor/anim.hpp"

namespace vistral_compositor::hero {

using anim::Instant;

// A flight from the rectangle the node had before it moved.
struct Tween {
  Rect from;
  Curve curve = anim::ease_out_cubic;
  Instant start;
  Duration duration{};
};

// The transform that draws a node laid out at `now_rect` with the centre and size of `old_rect`
// (a node's transform acts about its centre).
plat::vector::Affine back_transform(const Rect& now_rect, const Rect& old_rect);

class HeroRegistry {
 public:
  // Starts a flight for every hero key whose rectangle changed (a move during a flight does not
  // restart it) and writes each flight's transform into its node, clearing it in the last
  // frame. Keys not seen (or without a rectangle) are forgotten. True while a flight runs.
  bool reconcile(std::span<MountedNode> nodes, const ComputedLayout& layout, Instant now);

  const std::unordered_map<std::uint64_t, Rect>& last_rects() const { return last_rects_; }
  const std::unordered_map<std::uint64_t, Tween>& tweens() const { return tweens_; }

 private:
  std::unordered_map<std::uint64_t, Rect> last_rects_;
  std::unordered_map<std::uint64_t, Tween> tweens_;
};

}  // namespace vistral_compositor::hero
