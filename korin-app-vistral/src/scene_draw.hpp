// The scene helpers the painters share. Geometry stays in float, as the layout hands it, and is
// widened to double only where the scene takes it.
#pragma once

#include <optional>

#include "plat/vector/scene.hpp"

namespace korin_app_vistral::draw {

// An 8-bit colour with an 8-bit alpha, as the scene takes it (each component ÷ 255).
constexpr plat::vector::Color rgba8(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
          static_cast<float>(b) / 255.f, static_cast<float>(a) / 255.f};
}

inline plat::vector::Point at(float x, float y) {
  return {static_cast<double>(x), static_cast<double>(y)};
}

inline void fill_rect(plat::vector::Scene& scene, float x0, float y0, float x1, float y1,
                      const plat::vector::Color& colour) {
  namespace pv = plat::vector;
  scene.fill(pv::FillRule::NonZero, pv::Affine::identity(), colour, std::nullopt,
             pv::rect_path({static_cast<double>(x0), static_cast<double>(y0),
                            static_cast<double>(x1), static_cast<double>(y1)}));
}

inline void line(plat::vector::Scene& scene, float x0, float y0, float x1, float y1, float width,
                 const plat::vector::Color& colour) {
  namespace pv = plat::vector;
  pv::BezPath path;
  path.move_to(at(x0, y0));
  path.line_to(at(x1, y1));
  scene.stroke(pv::Stroke{.width = static_cast<double>(width)}, pv::Affine::identity(), colour,
               std::nullopt, path);
}

}  // namespace korin_app_vistral::draw
