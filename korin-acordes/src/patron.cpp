/*
 * Draws strokes as symbols and builds and edits a pattern's steps. Both factories and the resize
 * keep at least one step, while rotation also copes with an empty list, which a loaded song can
 * hold.
 */
#include "korin_acordes/patron.hpp"

#include <algorithm>

#include "plat/num.hpp"

namespace korin_acordes {

namespace {

// Applies only when resizing; vacio and desde accept longer patterns.
constexpr std::size_t kMaxPasos = 64;

}  // namespace

std::string Golpe::simbolo() const {
  struct Visitor {
    std::string operator()(const Silencio&) const { return "\u00B7"; }
    std::string operator()(const Rasgueo& r) const {
      return r.direccion == Direccion::Abajo ? "\u2193" : "\u2191";
    }
    // Voices are stored from zero and shown from one.
    std::string operator()(const Voz& v) const { return std::to_string(int{v.indice} + 1); }
    std::string operator()(const Fundamental&) const { return "\u25CF"; }
  };
  return std::visit(Visitor{}, kind);
}

Patron Patron::vacio(std::string nombre, std::size_t n) {
  return Patron{std::move(nombre), 0.18f, std::vector<Paso>(std::max<std::size_t>(n, 1))};
}

Patron Patron::desde(std::string nombre, float ancho_rasgueo, std::vector<Paso> pasos) {
  if (pasos.empty()) pasos.emplace_back();
  return Patron{std::move(nombre), ancho_rasgueo, std::move(pasos)};
}

void Patron::redimensionar(std::size_t n) {
  pasos.resize(n == 0 ? 1 : std::min(n, kMaxPasos));
}

// Velocity 0 becomes 1 and 200 becomes 127; an index past the end is ignored.
void Patron::set_velocidad(std::size_t i, std::uint8_t v) {
  if (i < pasos.size()) pasos[i].velocidad = std::clamp<std::uint8_t>(v, 1, 127);
}

void Patron::rotar(std::int64_t k) {
  if (pasos.empty()) return;
  // Signed, so that a negative `k` is reduced correctly: with 8 steps, -1 becomes 7, which moves
  // the first step to the end.
  const auto n = static_cast<std::int64_t>(pasos.size());
  const auto r = plat::num::mod_floor<std::int64_t>(k, n);
  // Rotating right by r puts the last r steps first.
  std::ranges::rotate(pasos, pasos.end() - r);
}

std::size_t Patron::ataques() const {
  return static_cast<std::size_t>(
      std::ranges::count_if(pasos, [](const Paso& p) { return !p.golpe.silencio(); }));
}

}  // namespace korin_acordes
