/*
 * Carries out the matrix arithmetic and the whole-path operations behind the geometry types. Path
 * operations walk the elements and touch only the first point_count() points of each, so the
 * unused slots never affect a mapping, a box or a comparison.
 */
#include "plat/vector/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace plat::vector {

Rect Rect::normalized() const {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// A quarter turn sends (1, 0) to (0, 1), which is downward on screen.
Affine Affine::rotate(double radians) {
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  return {c, s, -s, c, 0, 0};
}

// Read right to left: the center moves to the origin, the turn happens there, and the last step
// moves it back.
Affine Affine::rotate_about(double radians, Point center) {
  return translate(center.x, center.y) * rotate(radians) * translate(-center.x, -center.y);
}

Affine operator*(const Affine& l, const Affine& r) {
  return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
          l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

bool Affine::is_finite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

std::optional<Affine> Affine::inverse() const {
  const double det = determinant();
  if (det == 0.0 || !std::isfinite(det) || !is_finite()) return std::nullopt;
  const double inv = 1.0 / det;
  // The last two terms undo the translation after the linear part: scale 2 with e = 10 has
  // determinant 4 and yields scale 0.5 with e = -5.
  Affine r{d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
  // A tiny but nonzero determinant can still overflow the division.
  if (!r.is_finite()) return std::nullopt;
  return r;
}

std::size_t PathEl::point_count() const {
  switch (kind) {
    case Kind::MoveTo:
    case Kind::LineTo:
      return 1;
    case Kind::QuadTo:
      return 2;
    case Kind::CurveTo:
      return 3;
    case Kind::ClosePath:
      return 0;
  }
  return 0;
}

bool PathEl::operator==(const PathEl& o) const {
  if (kind != o.kind) return false;
  for (std::size_t i = 0; i < point_count(); ++i) {
    if (!(p[i] == o.p[i])) return false;
  }
  return true;
}

void BezPath::extend(const BezPath& other) {
  els_.insert(els_.end(), other.els_.begin(), other.els_.end());
}

void BezPath::apply_affine(const Affine& m) {
  for (PathEl& el : els_) {
    for (std::size_t i = 0; i < el.point_count(); ++i)
      el.p[i] = m * el.p[i];
  }
}

// Curves stay inside the hull of their control points, so the box covers them but may be loose: a
// quadratic (0,0), (5,10), (10,0) gets height 10 though it only rises to 5.
std::optional<Rect> BezPath::control_box() const {
  std::optional<Rect> box;
  for (const PathEl& el : els_) {
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      const Point p = el.p[i];
      if (!box) {
        box = Rect{p.x, p.y, p.x, p.y};
      } else {
        box->x0 = std::min(box->x0, p.x);
        box->y0 = std::min(box->y0, p.y);
        box->x1 = std::max(box->x1, p.x);
        box->y1 = std::max(box->y1, p.y);
      }
    }
  }
  return box;
}

bool BezPath::is_finite() const {
  for (const PathEl& el : els_) {
    for (std::size_t i = 0; i < el.point_count(); ++i) {
      if (!std::isfinite(el.p[i].x) || !std::isfinite(el.p[i].y)) return false;
    }
  }
  return true;
}

BezPath transformed(const BezPath& path, const Affine& m) {
  BezPath out = path;
  out.apply_affine(m);
  return out;
}

}  // namespace plat::vector
