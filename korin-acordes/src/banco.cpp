/*
 * Builds the factory patterns and manages a bank in which the user's own patterns follow them.
 * Small helpers make single steps, one function per rhythm arranges them, and de_fabrica lists the
 * results in an order that songs refer to by index. The bank's methods treat `fabrica` as a
 * border: a pattern below it cannot be removed and is copied before editing, while those from it
 * onwards are what a song saves.
 */
#include "korin_acordes/banco.hpp"

#include <algorithm>

namespace korin_acordes {

namespace {

using G = Golpe;

// `largo` counts pattern steps, not beats: rendering multiplies it by the step's duration, so one
// pattern fits bars of different lengths.
Paso abajo(std::uint8_t v, float largo) {
  return {G{G::Rasgueo{Direccion::Abajo}}, v, largo};
}
Paso arriba(std::uint8_t v, float largo) {
  return {G{G::Rasgueo{Direccion::Arriba}}, v, largo};
}
Paso voz(std::uint8_t k, std::uint8_t v, float largo) {
  return {G{G::Voz{k}}, v, largo};
}
Paso fundamental(std::uint8_t v, float largo) {
  return {G{G::Fundamental{}}, v, largo};
}
Paso silencio() {
  return {};
}

// Appends n silent steps.
void silencios(std::vector<Paso>& pasos, std::size_t n) {
  pasos.insert(pasos.end(), n, silencio());
}

// The seven rests are needed because the step count divides the bar: with eight steps, a length of
// 8 rings for the whole bar.
Patron redonda() {
  std::vector<Paso> p{abajo(88, 8.f)};
  silencios(p, 7);
  return {"Redonda", 0.1f, p};
}

Patron negras() {
  return {"Negras",
          0.06f,
          {abajo(104, 2.f), silencio(), abajo(88, 2.f), silencio(), abajo(96, 2.f), silencio(),
           abajo(88, 2.f), silencio()}};
}

Patron pop() {
  return {"Rasgueo pop",
          0.18f,
          {abajo(108, 2.f), silencio(), abajo(96, 1.f), arriba(78, 1.f), silencio(),
           arriba(78, 1.f), abajo(100, 1.f), arriba(76, 1.f)}};
}

// Sixteen steps, with strokes on 0, 4, 6, 10, 12 and 14; in a four-beat bar each step is a quarter
// of a beat.
Patron folk() {
  std::vector<Paso> p{abajo(110, 4.f)};
  silencios(p, 3);
  p.insert(p.end(), {abajo(94, 2.f), silencio(), arriba(74, 2.f)});
  silencios(p, 3);
  p.insert(p.end(),
           {arriba(74, 2.f), silencio(), abajo(100, 2.f), silencio(), arriba(72, 2.f), silencio()});
  return {"Rasgueo folk", 0.2f, p};
}

Patron pum_chas() {
  return {"Pum-chas",
          0.08f,
          {fundamental(104, 2.f), silencio(), abajo(90, 1.5f), silencio(), fundamental(96, 2.f),
           silencio(), abajo(90, 1.5f), silencio()}};
}

// Goes through the four voices twice in eight steps. Each note lasts three steps, so it overlaps
// the next two. Rendering wraps the voice index, so on a three-note chord voice 3 sounds as voice
// 0.
Patron arpegio(std::string nombre, std::array<std::uint8_t, 4> voces) {
  constexpr std::array<std::uint8_t, 8> v = {92, 84, 88, 82, 90, 82, 86, 80};
  std::vector<Paso> p;
  for (std::size_t i = 0; i < v.size(); ++i)
    p.push_back(voz(voces[i % 4], v[i], 3.f));
  return {std::move(nombre), 0.f, p};
}

Patron alterno() {
  return {"Arpegio alterno",
          0.f,
          {fundamental(96, 4.f), voz(2, 80, 2.f), voz(1, 84, 2.f), voz(2, 78, 2.f),
           fundamental(92, 4.f), voz(3, 80, 2.f), voz(1, 84, 2.f), voz(2, 78, 2.f)}};
}

// Strikes only on odd steps, the ones swing delays, so swing shifts the whole pattern.
Patron contratiempo() {
  return {"Contratiempo",
          0.1f,
          {silencio(), arriba(96, 0.5f), silencio(), arriba(88, 0.5f), silencio(), arriba(96, 0.5f),
           silencio(), arriba(88, 0.5f)}};
}

// Sixteen steps, with strokes on 0, 3, 6, 10 and 12.
Patron bossa() {
  std::vector<Paso> p{abajo(96, 3.f)};
  silencios(p, 2);
  p.push_back(abajo(84, 3.f));
  silencios(p, 2);
  p.push_back(abajo(90, 4.f));
  silencios(p, 3);
  p.insert(p.end(), {abajo(84, 2.f), silencio(), abajo(88, 2.f)});
  silencios(p, 3);
  return {"Bossa", 0.06f, p};
}

Patron vals() {
  return {"Vals",
          0.1f,
          {fundamental(100, 2.f), silencio(), abajo(84, 1.5f), silencio(), abajo(80, 1.5f),
           silencio()}};
}

}  // namespace

// The order is part of the saved format. Index 2, the default in Ajustes, must stay "Rasgueo pop",
// and a change in the count also shifts the user's patterns that follow.
std::vector<Patron> banco::de_fabrica() {
  return {redonda(),
          negras(),
          pop(),
          folk(),
          pum_chas(),
          arpegio("Arpegio sube", {0, 1, 2, 3}),
          arpegio("Arpegio baja", {3, 2, 1, 0}),
          alterno(),
          contratiempo(),
          bossa(),
          vals()};
}

Banco Banco::nuevo() {
  return Banco{};
}

// Names are kept as given, even repeated ones; only agregar and editar look for a free name.
Banco Banco::con_propios(std::vector<Patron> propios) {
  Banco b;
  b.patrones.insert(b.patrones.end(), std::make_move_iterator(propios.begin()),
                    std::make_move_iterator(propios.end()));
  return b;
}

// With "Pop" taken it tries "Pop 2", "Pop 3" and so on up to "Pop 998"; if all are taken it
// returns the base, so the result can then be a duplicate.
std::string Banco::nombre_libre(std::span<const Patron> patrones, std::string_view base) {
  auto tomado = [&](std::string_view nombre) {
    return std::ranges::any_of(patrones, [&](const Patron& p) { return p.nombre == nombre; });
  };
  if (!tomado(base)) return std::string(base);
  for (int j = 2; j <= 998; ++j) {
    std::string candidato = std::string(base) + " " + std::to_string(j);
    if (!tomado(candidato)) return candidato;
  }
  return std::string(base);
}

// Callers must edit at the returned index, which differs from `i` when a copy was made or `i` was
// past the end. An empty bank gives 0, which is no valid index there.
std::size_t Banco::editar(std::size_t i) {
  if (patrones.empty()) return 0;
  const std::size_t k = std::min(i, patrones.size() - 1);
  if (k >= fabrica) return k;
  // A factory pattern is never handed out: the user edits a copy of it.
  Patron copia = patrones[k];
  // The source is still in the bank, so its name counts as taken and the copy gets a number.
  copia.nombre = nombre_libre(patrones, copia.nombre);
  patrones.push_back(std::move(copia));
  return patrones.size() - 1;
}

// Patterns after the removed one move down by one index; indexes stored in slots are not adjusted
// here.
bool Banco::quitar(std::size_t i) {
  if (i < fabrica || i >= patrones.size()) return false;
  patrones.erase(patrones.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

std::size_t Banco::agregar(Patron patron) {
  patron.nombre = nombre_libre(patrones, patron.nombre);
  patrones.push_back(std::move(patron));
  return patrones.size() - 1;
}

// The span points into `patrones`, so adding or removing a pattern can invalidate it. The minimum
// keeps subspan within bounds when the bank holds fewer than `fabrica` patterns.
std::span<const Patron> Banco::propios() const {
  const std::size_t desde = std::min(fabrica, patrones.size());
  return std::span<const Patron>(patrones).subspan(desde);
}

std::vector<Patron> Banco::guardado() const {
  const auto p = propios();
  return {p.begin(), p.end()};
}

}  // namespace korin_acordes
