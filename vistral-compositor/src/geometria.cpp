/*
 * Turns box coordinates and style values into the shapes used for painting: rounded rectangles and
 * clip paths. The clip side first shrinks the node's box by clip_box_inset, then builds one shape
 * relative to what is left, with percentages resolved against that reduced box. All of it is pure
 * arithmetic on doubles, with no state between calls.
 */
#include "vistral_compositor/render/geometria.hpp"

#include <algorithm>
#include <cmath>

#include "plat/num.hpp"
#include "plat/vector/svg_path.hpp"

namespace vistral_compositor::render::geometria {

plat::vector::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double radius,
                                     const std::optional<CornerRadii>& radii, double inset) {
  // An inset above half a side makes the edges cross, and normalized() puts them back in order: a
  // 10 wide box with inset 6 has edges 6 and 4, giving 4 to 6.
  const plat::vector::Rect r =
      plat::vector::Rect{x0 + inset, y0 + inset, x1 - inset, y1 - inset}.normalized();
  const double half = std::min(r.width(), r.height()) / 2.0;
  // fmax: a NaN radius counts as 0.
  auto corner = [&](double v) { return std::min(std::fmax(v - inset, 0.0), half); };
  const CornerRadii k = radii.value_or(CornerRadii{radius, radius, radius, radius});
  return {r,
          {corner(k.top_left), corner(k.top_right), corner(k.bottom_right), corner(k.bottom_left)}};
}

namespace {

struct Box {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
};

Box inset_box(Box b, const std::optional<Insets>& by) {
  if (!by) return b;
  const double top = by->top, right = by->right, bottom = by->bottom, left = by->left;
  // The corner still moves when the size runs out: width 10 with left 8 and right 6 gives x + 8
  // and width 0.
  return {b.x + left, b.y + top, std::fmax(b.w - (left + right), 0.0),
          std::fmax(b.h - (top + bottom), 0.0)};
}

}  // namespace

double ellipse_radius(const EllipseRadius& r, double cx, double cy, double bw, double bh,
                      bool along_x) {
  // The kind is kept as a float; NaN counts as 0.
  const int kind = plat::num::saturating_cast<int>(r.kind);
  const double left = cx, right = bw - cx, top = cy, bottom = bh - cy;
  switch (kind) {
    case 0:
      // The diagonal is divided by the square root of 2, so for a square it equals the side. A 300
      // by 400 box has diagonal 500, so 10 percent adds about 35.4.
      return double{r.px} + double{r.percent_w} * bw / 100.0 + double{r.percent_h} * bh / 100.0 +
             double{r.percent_diagonal} * (std::sqrt(bw * bw + bh * bh) / std::sqrt(2.0)) / 100.0;
    case 1:
      // Kinds 1 and 2 look at all four sides and ignore the axis, so equal kinds on both radii
      // give a circle.
      return std::min({left, right, top, bottom});
    case 2:
      return std::max({left, right, top, bottom});
    case 3:
      return along_x ? std::min(left, right) : std::min(top, bottom);
    default:
      return along_x ? std::max(left, right) : std::max(top, bottom);
  }
}

// Only one source is used, in the order path, polygon, ellipse, inset. An empty result means the
// path text did not parse.
std::optional<ClipShape> clip_shape(const ViewRare& rare, double x, double y, double w, double h) {
  using plat::vector::BezPath;
  const Box box = inset_box({x, y, w, h}, rare.clip_box_inset);
  if (rare.clip_path_svg.data) {
    auto parsed = plat::vector::parse_svg_path(*rare.clip_path_svg.data);
    if (!parsed) return std::nullopt;
    return ClipShape{
        plat::vector::transformed(*parsed, plat::vector::Affine::translate(box.x, box.y)),
        rare.clip_path_svg.rule};
  }
  if (rare.clip_polygon.points) {
    BezPath path;
    bool first = true;
    for (const PolygonPoint& p : *rare.clip_polygon.points) {
      const plat::vector::Point at{box.x + double{p.x_px} + double{p.x_percent} * box.w / 100.0,
                                   box.y + double{p.y_px} + double{p.y_percent} * box.h / 100.0};
      if (first)
        path.move_to(at);
      else
        path.line_to(at);
      first = false;
    }
    // A list without points leaves the path empty; closing needs a started contour.
    if (!first) path.close_path();
    return ClipShape{std::move(path), rare.clip_polygon.rule};
  }
  if (rare.clip_ellipse) {
    const ClipEllipse& e = *rare.clip_ellipse;
    const double cx = double{e.cx_px} + double{e.cx_percent} * box.w / 100.0;
    const double cy = double{e.cy_px} + double{e.cy_percent} * box.h / 100.0;
    // A centre outside the box makes some side distances negative, hence the absolute value.
    const double rx = std::abs(ellipse_radius(e.rx, cx, cy, box.w, box.h, true));
    const double ry = std::abs(ellipse_radius(e.ry, cx, cy, box.w, box.h, false));
    return ClipShape{plat::vector::Ellipse{{box.x + cx, box.y + cy}, {rx, ry}}.to_path()};
  }
  const Box r = inset_box(box, rare.clip_inset);
  return ClipShape{plat::vector::rect_path({r.x, r.y, r.x + r.w, r.y + r.h})};
}

}  // namespace vistral_compositor::render::geometria
