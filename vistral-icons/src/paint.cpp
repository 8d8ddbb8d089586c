#include <cmath>
#include <numbers>

#include "drawings.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_icons/icon.hpp"

namespace vistral_icons {

namespace {

// Round joins and caps, miter limit 4, no dashes: one look for every icon.
plat::vector::Stroke icon_stroke(float width) {
  return {.width = static_cast<double>(width),
          .join = plat::vector::Join::Round,
          .miter_limit = 4.0,
          .start_cap = plat::vector::Cap::Round,
          .end_cap = plat::vector::Cap::Round};
}

// Strokes a grid drawing into the square of side min(w, h) centred in `rect`.
void paint_grid_path(plat::vector::Scene& scene, const PaintRect& rect, const BezPath& path,
                     const Color& color, float stroke_width) {
  // fmin yields to the side that is a number.
  const double side = std::fmin(static_cast<double>(rect.w), static_cast<double>(rect.h));
  if (!(side > 0.0)) return;
  const double scale = side / 24.0;
  const double left = static_cast<double>(rect.x) + (static_cast<double>(rect.w) - side) * 0.5;
  const double top = static_cast<double>(rect.y) + (static_cast<double>(rect.h) - side) * 0.5;
  const auto transform =
      plat::vector::Affine::translate(left, top) * plat::vector::Affine::scale(scale);
  scene.stroke(icon_stroke(stroke_width), transform, color, std::nullopt, path);
}

}  // namespace

void paint_icon(plat::vector::Scene& scene, const PaintRect& rect, Icon icon, const Color& color,
                float stroke_width) {
  if (!(std::fmin(rect.w, rect.h) > 0.f)) return;  // nothing to build a path for
  paint_grid_path(scene, rect, icon.path(), color, stroke_width);
}

BezPath path_clock_at(std::uint8_t hours, std::uint8_t minutes) {
  const double m = minutes % 60;
  const double h = hours % 12 + m / 60.0;
  const double hour_angle = h * 2.0 * std::numbers::pi / 12.0;  // clockwise from straight up
  const double minute_angle = m * 2.0 * std::numbers::pi / 60.0;
  detail::Trazo t;
  t.anillo(12, 12, 8.5, 28);
  t.m(12, 12).l(12 + 4.4 * std::sin(hour_angle), 12 - 4.4 * std::cos(hour_angle));
  t.m(12, 12).l(12 + 6.2 * std::sin(minute_angle), 12 - 6.2 * std::cos(minute_angle));
  return t.done();
}

void paint_clock_at(plat::vector::Scene& scene, const PaintRect& rect, const Color& color,
                    float stroke_width, std::uint8_t hours, std::uint8_t minutes) {
  if (!(std::fmin(rect.w, rect.h) > 0.f)) return;
  paint_grid_path(scene, rect, path_clock_at(hours, minutes), color, stroke_width);
}

}  // namespace vistral_icons
