// Press ripples: a circle that grows from the press point to cover the pressed node, fading out,
// clipped to the node's rounded shape. A left press triggers one; every frame paints them over
// the ghosts:
//
//   ripples.trigger(spec.key, px - rect.x, py - rect.y, spec.color, spec.duration, now);
//   busy |= ripples.paint(mounted.nodes, layout, scene, now);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vistral_compositor/anim.hpp"

namespace vistral_compositor::ripple {

using anim::Instant;

// One ripple; `origin` is relative to the pressed node's top-left corner.
struct Splash {
  Instant start;
  Duration duration{};
  Curve curve = anim::ease_out_cubic;
  std::uint64_t key = 0;
  Color color;
  float origin_x = 0.f;
  float origin_y = 0.f;

  // Linear progress in [0, 1]; 1 for a zero duration.
  float raw(Instant now) const;
  bool done(Instant now) const;
};

class RippleRegistry {
 public:
  void trigger(std::uint64_t key, float x, float y, Color color, Duration duration, Instant now);
  // Drops finished ripples, then draws each of the others, oldest first, on every laid-out node
  // carrying its key. True while a ripple remains.
  bool paint(std::span<const MountedNode> nodes, const ComputedLayout& layout,
             plat::vector::Scene& scene, Instant now);

  const std::vector<Splash>& splashes() const { return splashes_; }

 private:
  std::vector<Splash> splashes_;  // oldest first
};

}  // namespace vistral_compositor::ripple
