/*
 * Spreads fading circles from a point inside a node, clipped to that node's rounded shape. trigger
 * appends a Splash stamped with its start time. paint, meant to run per frame, drops finished
 * splashes, matches the rest to mounted nodes by key and returns true while any remain, so the
 * caller knows to draw again.
 */
#include "vistral_compositor/ripple.hpp"

#include <algorithm>
#include <cmath>

#include "vistral_compositor/render/geometria.hpp"

namespace vistral_compositor::ripple {

float Splash::raw(Instant now) const {
  if (duration == Duration::zero()) return 1.f;
  return anim::progress(anim::elapsed(start, now), duration);
}

bool Splash::done(Instant now) const {
  return anim::done(start, duration, now);
}

void RippleRegistry::trigger(std::uint64_t key, float x, float y, Color color, Duration duration,
                             Instant now) {
  splashes_.push_back({.start = now,
                       .duration = duration,
                       .curve = anim::ease_out_cubic,
                       .key = key,
                       .color = color,
                       .origin_x = x,
                       .origin_y = y});
}

bool RippleRegistry::paint(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                           plat::vector::Scene& scene, Instant now) {
  std::erase_if(splashes_, [&](const Splash& s) { return s.done(now); });
  for (const Splash& s : splashes_) {
    for (const MountedNode& node : nodes) {
      // A splash whose key matches no node stays in the list undrawn until its time runs out.
      if (!node.rare || !node.rare->ripple || node.rare->ripple->key != s.key) continue;
      const auto r = layout.get(node.layout_node);
      // The negated comparisons also reject a NaN size.
      if (!r || !(r->w > 0.f) || !(r->h > 0.f)) continue;
      const double x0 = r->x, y0 = r->y, x1 = x0 + double{r->w}, y1 = y0 + double{r->h};
      const double cx = x0 + double{s.origin_x}, cy = y0 + double{s.origin_y};
      const float raw = s.raw(now);
      const double e = s.curve(raw);
      double far = 0.0;
      // The farthest corner sets the final radius, so the full circle covers the box: from the
      // corner of a 30 × 40 box it is 50, and 43.75 at half time.
      for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        far = std::max(far, std::hypot(px - cx, py - cy));
      const double radius = e * far;
      if (!(radius > 0.0)) continue;
      // The fade follows linear progress, not the eased curve.
      const Color color = s.color.with_alpha_factor(1.f - raw);
      if (!(color.a > 0.f)) continue;
      const auto shape =
          render::geometria::node_rrect(x0, y0, x1, y1, node.radius, node.rare->radii, 0.0);
      scene.push_layer({}, 1.f, plat::vector::Affine{}, shape.to_path());
      scene.fill(plat::vector::FillRule::NonZero, plat::vector::Affine{}, color, std::nullopt,
                 plat::vector::Ellipse{{cx, cy}, {radius, radius}}.to_path());
      scene.pop_layer();
    }
  }
  return !splashes_.empty();
}

}  // namespace vistral_compositor::ripple
