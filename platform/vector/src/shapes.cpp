// Rounded rectangles, arcs and ellipses as Bézier paths.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "plat/vector/geometry.hpp"

namespace plat::vector {

namespace {

// Control-point distance of a cubic quarter circle of radius 1.
constexpr double kQuarter = 0.5522847498307936;

// The test is negated because a comparison with NaN is false; std::min(NaN, limit) alone would
// hand the NaN on.
double clamp_radius(double r, double limit) {
  if (!(r > 0.0)) return 0.0;  // negative and NaN radii draw square corners
  return std::min(r, limit);
}

}  // namespace

BezPath rect_path(const Rect& rect) {
  BezPath p;
  p.reserve(5);
  p.move_to({rect.x0, rect.y0});
  p.line_to({rect.x1, rect.y0});
  p.line_to({rect.x1, rect.y1});
  p.line_to({rect.x0, rect.y1});
  p.close_path();
  return p;
}

RoundedRect RoundedRect::make(const Rect& rect, const RoundedRectRadii& radii) {
  const Rect r = rect.normalized();
  // Half the shorter side, so two corners on one side can meet but not overlap: a 10 × 4 rectangle
  // caps radii at 2.
  const double limit = std::max(0.0, std::min(r.width(), r.height()) / 2.0);
  return {r,
          {clamp_radius(radii.top_left, limit), clamp_radius(radii.top_right, limit),
           clamp_radius(radii.bottom_right, limit), clamp_radius(radii.bottom_left, limit)}};
}

// Zero radii skip their curve but the four lines are still pushed, even at zero length, so square
// corners give 6 elements.
BezPath RoundedRect::to_path() const {
  const auto [x0, y0, x1, y1] = rect;
  const auto [tl, tr, br, bl] = radii;
  BezPath p;
  p.reserve(10);  // a move, four lines, four corners and the close: one allocation
  p.move_to({x0 + tl, y0});
  p.line_to({x1 - tr, y0});
  if (tr > 0)
    p.curve_to({x1 - tr + tr * kQuarter, y0}, {x1, y0 + tr - tr * kQuarter}, {x1, y0 + tr});
  p.line_to({x1, y1 - br});
  if (br > 0)
    p.curve_to({x1, y1 - br + br * kQuarter}, {x1 - br + br * kQuarter, y1}, {x1 - br, y1});
  p.line_to({x0 + bl, y1});
  if (bl > 0)
    p.curve_to({x0 + bl - bl * kQuarter, y1}, {x0, y1 - bl + bl * kQuarter}, {x0, y1 - bl});
  p.line_to({x0, y0 + tl});
  if (tl > 0)
    p.curve_to({x0, y0 + tl - tl * kQuarter}, {x0 + tl - tl * kQuarter, y0}, {x0 + tl, y0});
  p.close_path();
  return p;
}

// The angle is the ellipse's parameter before rotation; with unequal radii it differs from the
// direction seen from the centre.
Point Arc::point_at(double angle) const {
  const Affine rot = Affine::rotate(x_rotation);
  const Point local{radii.x * std::cos(angle), radii.y * std::sin(angle)};
  return center + Point{rot.a * local.x + rot.c * local.y, rot.b * local.x + rot.d * local.y};
}

// Appends curves without a move-to, so the path's current point must already be
// point_at(start_angle).
void Arc::append_to(BezPath& path) const {
  if (sweep_angle == 0.0 || !std::isfinite(sweep_angle)) return;
  const double quarter = std::numbers::pi / 2.0;
  // The 1e-9 stops rounding from adding a piece to whole quarters: 3π/2 gives 3. Above 16 turns
  // the cap of 64 makes pieces wider than a quarter.
  const auto n =
      static_cast<int>(std::clamp(std::ceil(std::abs(sweep_angle) / quarter - 1e-9), 1.0, 64.0));
  const double step = sweep_angle / n;
  // A quarter step gives 0.5523, the same as kQuarter; a negative sweep makes k negative, which
  // turns the tangents round.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  const Affine rot = Affine::rotate(x_rotation);
  auto tangent = [&](double t) {
    const Point local{-radii.x * std::sin(t), radii.y * std::cos(t)};
    return Point{rot.a * local.x + rot.c * local.y, rot.b * local.x + rot.d * local.y};
  };
  double a = start_angle;
  for (int i = 0; i < n; ++i) {
    // The last end comes straight from the sweep, so the error of repeated additions does not
    // reach it.
    const double b = (i + 1 == n) ? start_angle + sweep_angle : a + step;
    const Point p0 = point_at(a);
    const Point p3 = point_at(b);
    path.curve_to(p0 + tangent(a) * k, p3 - tangent(b) * k, p3);
    a = b;
  }
}

BezPath Arc::to_path() const {
  BezPath p;
  p.move_to(point_at(start_angle));
  append_to(p);
  return p;
}

BezPath Ellipse::to_path() const {
  const Arc arc{center, radii, 0.0, 2.0 * std::numbers::pi, rotation};
  BezPath p = arc.to_path();
  p.close_path();
  return p;
}

}  // namespace plat::vector
