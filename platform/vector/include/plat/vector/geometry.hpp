// 2D geometry: points, rectangles, affine transforms and Bézier paths in 64-bit coordinates,
// with the shapes painting needs (rounded rectangles, ellipses, arcs) and stroke styles.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace plat::vector {

// A point or a vector; y grows downward on screen.
struct Point {
  double x = 0.0;
  double y = 0.0;

  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
  bool operator==(const Point&) const = default;
};

// Axis-aligned rectangle by its edges; x0 <= x1 and y0 <= y1 once normalized.
struct Rect {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;

  static Rect from_origin_size(Point origin, double width, double height) {
    return {origin.x, origin.y, origin.x + width, origin.y + height};
  }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  // The same area with x0 <= x1 and y0 <= y1.
  Rect normalized() const;
  // Moved in by `d` on every side (out for a negative d).
  Rect inset(double d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
  bool operator==(const Rect&) const = default;
};

// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct Affine {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Affine identity() { return {}; }
  static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Affine scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Positive angles (radians) turn clockwise on a y-down screen.
  static Affine rotate(double radians);
  static Affine rotate_about(double radians, Point center);
  static Affine skew(double kx, double ky) { return {1, ky, kx, 1, 0, 0}; }

  // (A * B) applies B first, then A.
  friend Affine operator*(const Affine& l, const Affine& r);
  friend Point operator*(const Affine& m, Point p) {
    return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
  }
  double determinant() const { return a * d - b * c; }
  // None when the transform is singular or not finite.
  std::optional<Affine> inverse() const;
  bool is_finite() const;
  bool operator==(const Affine&) const = default;
};

// One element of a path. Unused points stay at the origin.
struct PathEl {
  enum class Kind { MoveTo, LineTo, QuadTo, CurveTo, ClosePath };
  Kind kind = Kind::MoveTo;
  Point p[3] = {};

  static PathEl move_to(Point p) { return {Kind::MoveTo, {p}}; }
  static PathEl line_to(Point p) { return {Kind::LineTo, {p}}; }
  static PathEl quad_to(Point c, Point p) { return {Kind::QuadTo, {c, p}}; }
  static PathEl curve_to(Point c1, Point c2, Point p) { return {Kind::CurveTo, {c1, c2, p}}; }
  static PathEl close_path() { return {Kind::ClosePath, {}}; }
  // Number of points the kind uses: 1, 1, 2, 3, 0.
  std::size_t point_count() const;
  // The point the element ends on (meaningless for ClosePath).
  Point end() const { return p[point_count() == 0 ? 0 : point_count() - 1]; }
  bool operator==(const PathEl& o) const;
};

// A Bézier path: elements stored exactly as given. A drawing element after a close continues
// from the start of the closed subpath.
class BezPath {
 public:
  BezPath() = default;
  explicit BezPath(std::vector<PathEl> elements) : els_(std::move(elements)) {}

  void move_to(Point p) { els_.push_back(PathEl::move_to(p)); }
  void line_to(Point p) { els_.push_back(PathEl::line_to(p)); }
  void quad_to(Point c, Point p) { els_.push_back(PathEl::quad_to(c, p)); }
  void curve_to(Point c1, Point c2, Point p) { els_.push_back(PathEl::curve_to(c1, c2, p)); }
  void close_path() { els_.push_back(PathEl::close_path()); }
  void push(const PathEl& el) { els_.push_back(el); }
  void reserve(std::size_t elements) { els_.reserve(elements); }
  // Appends every element of `other`.
  void extend(const BezPath& other);

  std::span<const PathEl> elements() const { return els_; }
  std::size_t size() const { return els_.size(); }
  bool empty() const { return els_.empty(); }
  const PathEl& operator[](std::size_t i) const { return els_[i]; }

  // Every point (control points included) mapped through `m`.
  void apply_affine(const Affine& m);
  // Box of all points, control points included; none for a path without points.
  std::optional<Rect> control_box() const;
  // True when every coordinate is finite.
  bool is_finite() const;

  bool operator==(const BezPath&) const = default;

 private:
  std::vector<PathEl> els_;
};

// `path` with every point mapped through `m`.
BezPath transformed(const BezPath& path, const Affine& m);

// Radii of the four corners, clockwise from the top-left.
struct RoundedRectRadii {
  double top_left = 0.0;
  double top_right = 0.0;
  double bottom_right = 0.0;
  double bottom_left = 0.0;

  static RoundedRectRadii all(double r) { return {r, r, r, r}; }
  bool operator==(const RoundedRectRadii&) const = default;
};

struct RoundedRect {
  Rect rect;
  RoundedRectRadii radii;

  // Normalizes the rectangle; each radius is made non-negative and at most half the
  // shorter side.
  static RoundedRect make(const Rect& rect, const RoundedRectRadii& radii);
  static RoundedRect make(const Rect& rect, double radius) {
    return make(rect, RoundedRectRadii::all(radius));
  }
  // Clockwise from the end of the top-left corner: a line per side and a cubic quarter
  // circle per rounded corner (none for a zero radius), closed.
  BezPath to_path() const;
  bool operator==(const RoundedRect&) const = default;
};

// Path of a plain rectangle: move, three lines, close.
BezPath rect_path(const Rect& rect);

// Elliptical arc: points at angle t are center + rotate(x_rotation) (rx cos t, ry sin t).
struct Arc {
  Point center;
  Point radii;
  double start_angle = 0.0;
  double sweep_angle = 0.0;
  double x_rotation = 0.0;

  Point point_at(double angle) const;
  // Appends cubic segments (at most a quarter turn each) from point_at(start_angle); the
  // caller's path must already stand at that point.
  void append_to(BezPath& path) const;
  // A move-to the first point, then the cubics of append_to.
  BezPath to_path() const;
};

struct Ellipse {
  Point center;
  Point radii;
  double rotation = 0.0;

  // Four cubic quarters starting at angle 0, closed.
  BezPath to_path() const;
};

enum class Join { Bevel, Miter, Round };
enum class Cap { Butt, Square, Round };

struct Stroke {
  double width = 1.0;
  Join join = Join::Round;
  double miter_limit = 4.0;
  Cap start_cap = Cap::Round;
  Cap end_cap = Cap::Round;
  std::vector<double> dash_pattern;  // on, off, on, ... lengths; empty: solid
  double dash_offset = 0.0;

  bool operator==(const Stroke&) const = default;
};

// The "on" pieces of `path` under the stroke's dash pattern, each an open subpath (curves
// are cut at the dash ends). The path itself when the pattern is empty, has a negative or
// non-finite entry, or sums to zero.
BezPath dash(const BezPath& path, std::span<const double> pattern, double offset);

}  // namespace plat::vector
