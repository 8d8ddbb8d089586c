// Node shapes shared by painting and clipping.
#pragma once

#include <optional>

#include "plat/vector/geometry.hpp"
#include "vistral_compositor/view_records.hpp"

namespace vistral_compositor::render::geometria {

// The rectangle (x0, y0, x1, y1) shrunk by `inset` on every side and normalised, with the corner
// radii (`radii` when present, else `radius` for all four) less the inset, at least 0 and at most
// half the shorter side. A border of width w strokes node_rrect(..., w / 2) to stay inside.
plat::vector::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double radius,
                                     const std::optional<CornerRadii>& radii, double inset);

// The shape a clipping node clips its descendants to.
struct ClipShape {
  plat::vector::BezPath path;
  plat::vector::FillRule rule = plat::vector::FillRule::NonZero;
};

// The clip box is the rectangle (x, y, w, h) less `clip_box_inset`; the shape is the first of
// the SVG path (moved to the box origin), the polygon, the ellipse, or the box less
// `clip_inset`. None when the SVG path does not parse: such a node clips nothing.
std::optional<ClipShape> clip_shape(const ViewRare& rare, double x, double y, double w, double h);

// One radius of a clip ellipse centred at (cx, cy) of a box bw × bh, along x (`along_x`) or y.
double ellipse_radius(const EllipseRadius& r, double cx, double cy, double bw, double bh,
                      bool along_x);

}  // namespace vistral_compositor::render::geometria
