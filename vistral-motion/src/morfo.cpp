#include "vistral_motion/morfo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "detener.hpp"
#include "plat/num.hpp"

namespace vistral_motion::morfo {

std::vector<Point> arco_entre(const Arco& arco, std::size_t desde, std::size_t hasta) {
  if (arco.pasos == 0) detail::detener("morfo::arco_entre: un arco de 0 pasos");
  std::vector<Point> out;
  out.reserve(hasta > desde ? hasta - desde : 0);
  const auto n = static_cast<double>(arco.pasos);
  for (std::size_t i = desde; i < hasta; ++i) {
    const double a = arco.inicio + (static_cast<double>(i) / n) * arco.barrido;
    out.push_back(
        {arco.centro.x + arco.radio * std::cos(a), arco.centro.y + arco.radio * std::sin(a)});
  }
  return out;
}

std::vector<Point> banda(std::span<const Point> linea, std::size_t desde, std::size_t hasta) {
  std::vector<Point> out;
  out.reserve(hasta > desde ? hasta - desde : 0);
  for (std::size_t i = desde; i < hasta; ++i) {
    if (i + 1 >= linea.size())
      detail::detener(
          fmt::format("morfo::banda: el segmento {} pasa del final de {} puntos", i, linea.size()));
    const Point d = linea[i + 1] - linea[i];
    // Dividing by at least one epsilon keeps a zero-length segment's normal at zero.
    const double len = std::max(std::hypot(d.x, d.y), std::numeric_limits<double>::epsilon());
    out.push_back({-d.y / len, d.x / len});
  }
  return out;
}

std::vector<std::size_t> remuestrear(std::span<const Point> cerrada, std::size_t muestras) {
  const std::size_t m = cerrada.size();
  if (m == 0) detail::detener("morfo::remuestrear: una línea sin puntos");
  std::vector<double> largos(m);
  double perimetro = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const Point d = cerrada[i] - cerrada[(i + 1) % m];
    largos[i] = std::hypot(d.x, d.y);
    perimetro += largos[i];
  }
  const auto n = static_cast<double>(muestras);
  std::vector<std::size_t> out;
  out.reserve(m);
  for (double largo : largos) {
    // With no perimeter the share is no number and every edge keeps its one sample.
    const double share = perimetro > 0.0 ? std::floor(largo * n / perimetro) : 0.0;
    out.push_back(plat::num::saturating_cast<std::size_t>(std::fmax(share, 1.0)));
  }
  return out;
}

}  // namespace vistral_motion::morfo
