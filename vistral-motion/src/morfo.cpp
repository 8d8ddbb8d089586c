/*
 * Computes arc points, segment normals and per-edge sample counts, each routine on its own and
 * without shared state. Arguments that break a precondition go to detener, which does not return,
 * so the code after each check can rely on it.
 */
#include "vistral_motion/morfo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "detener.hpp"
#include "plat/num.hpp"

namespace vistral_motion::morfo {

std::vector<Point> arco_entre(const Arc& arc, std::size_t from, std::size_t to) {
  if (arc.steps == 0) detail::detener("morfo::arco_entre: un arco de 0 pasos");
  std::vector<Point> out;
  // An inverted range gives an empty result; without the test the unsigned difference would wrap
  // to a huge reservation.
  out.reserve(to > from ? to - from : 0);
  const auto n = static_cast<double>(arc.steps);
  for (std::size_t i = from; i < to; ++i) {
    // Each angle comes from i itself, not from the previous angle, so rounding errors do not add
    // up and a partial range gives the same points as the full one.
    const double a = arc.start + (static_cast<double>(i) / n) * arc.sweep;
    out.push_back(
        {arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a)});
  }
  return out;
}

std::vector<Point> banda(std::span<const Point> line, std::size_t from, std::size_t to) {
  std::vector<Point> out;
  out.reserve(to > from ? to - from : 0);
  for (std::size_t i = from; i < to; ++i) {
    if (i + 1 >= line.size())
      detail::detener(
          fmt::format("morfo::banda: el segmento {} pasa del final de {} puntos", i, line.size()));
    const Point d = line[i + 1] - line[i];
    // Dividing by at least one epsilon keeps a zero-length segment's normal at zero.
    const double len = std::max(std::hypot(d.x, d.y), std::numeric_limits<double>::epsilon());
    out.push_back({-d.y / len, d.x / len});
  }
  return out;
}

std::vector<std::size_t> remuestrear(std::span<const Point> closed, std::size_t samples) {
  const std::size_t m = closed.size();
  if (m == 0) detail::detener("morfo::remuestrear: una línea sin puntos");
  std::vector<double> largos(m);
  double perimetro = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    // The modulo joins the last point to the first. The difference runs backwards, which leaves
    // its length unchanged.
    const Point d = closed[i] - closed[(i + 1) % m];
    largos[i] = std::hypot(d.x, d.y);
    perimetro += largos[i];
  }
  const auto n = static_cast<double>(samples);
  std::vector<std::size_t> out;
  out.reserve(m);
  for (double largo : largos) {
    // With no perimeter the share is no number and every edge keeps its one sample.
    const double share = perimetro > 0.0 ? std::floor(largo * n / perimetro) : 0.0;
    // Counts need not add up to `samples`: three equal edges sharing 2 get 1 each, 3 in all.
    out.push_back(plat::num::saturating_cast<std::size_t>(std::fmax(share, 1.0)));
  }
  return out;
}

}  // namespace vistral_motion::morfo
