#include <numbers>

#include "drawings.hpp"

namespace vistral_icons::detail {

BezPath path_circle(double cx, double cy, double r, std::size_t n) {
  return Trazo().arco(cx, cy, r, 0.0, 2.0 * std::numbers::pi, n).done();
}

// Every ring and arc comes from this one construction: the n + 1 points at a + s × i / n.
Trazo& Trazo::arco(double cx, double cy, double r, double a, double s, std::size_t n) {
  const auto steps = static_cast<double>(n);
  path_.move_to(en_circulo(cx, cy, r, a));
  for (std::size_t i = 1; i <= n; ++i)
    path_.line_to(en_circulo(cx, cy, r, a + s * static_cast<double>(i) / steps));
  return *this;
}

Trazo& Trazo::anillo(double cx, double cy, double r, std::size_t n) {
  const BezPath ring = path_circle(cx, cy, r, n);
  for (const plat::vector::PathEl& el : ring.elements())
    path_.push(el);
  return *this;
}

}  // namespace vistral_icons::detail
