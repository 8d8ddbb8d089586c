/*
 * Builds chord sequences from a palette's degrees and edits them as a list of slots. Ready-made
 * cadences are rows of degrees that become chords only when a palette is applied, so one row
 * serves any key. Positions and lengths are counted in bars; the renderer turns them into beats.
 */
#include "korin_acordes/progresion.hpp"

#include "plat/num.hpp"

namespace korin_acordes {

namespace {

// Degrees count from zero, so 0, 4, 5, 3 reads I, V, vi, IV.
constexpr std::array<std::uint8_t, 4> k0 = {0, 4, 5, 3};
constexpr std::array<std::uint8_t, 4> k1 = {5, 3, 0, 4};
constexpr std::array<std::uint8_t, 4> k2 = {0, 5, 3, 4};
constexpr std::array<std::uint8_t, 4> k3 = {0, 3, 4, 0};
constexpr std::array<std::uint8_t, 3> k4 = {1, 4, 0};
constexpr std::array<std::uint8_t, 4> k5 = {0, 5, 1, 4};
constexpr std::array<std::uint8_t, 4> k6 = {0, 5, 2, 6};
constexpr std::array<std::uint8_t, 4> k7 = {0, 3, 5, 4};
constexpr std::array<std::uint8_t, 8> k8 = {0, 4, 5, 2, 3, 0, 3, 4};
// One entry per bar: four of I, two of IV, two of I, then V, IV, I, V.
constexpr std::array<std::uint8_t, 12> k9 = {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4};

}  // namespace

// The names are only labels: chord qualities come from the palette, so a row written for major
// gives minor-key chords in a minor palette.
const std::array<Cadencia, 10> kCadencias = {{
    {"I\u2013V\u2013vi\u2013IV", k0},
    {"vi\u2013IV\u2013I\u2013V", k1},
    {"I\u2013vi\u2013IV\u2013V", k2},
    {"I\u2013IV\u2013V\u2013I", k3},
    {"ii\u2013V\u2013I", k4},
    {"I\u2013vi\u2013ii\u2013V", k5},
    {"i\u2013VI\u2013III\u2013VII", k6},
    {"I\u2013IV\u2013vi\u2013V", k7},
    {"Canon (I\u2013V\u2013vi\u2013iii\u2013IV\u2013I\u2013IV\u2013V)", k8},
    {"Blues de 12", k9},
}};

std::string Ranura::nombre() const {
  return acorde.name();
}

Progresion Progresion::desde_grados(const Paleta& p, std::span<const std::uint8_t> grados) {
  Progresion out;
  out.ranuras.reserve(grados.size());
  for (std::uint8_t g : grados)
    out.ranuras.push_back(Ranura{.acorde = p.grado(g)});
  return out;
}

// A row past the table falls back to the first one.
Progresion Progresion::cadencia(const Paleta& p, std::size_t fila) {
  return desde_grados(p, kCadencias[fila < kCadencias.size() ? fila : 0].grados);
}

std::size_t Progresion::agregar(const korin_core::Chord& acorde) {
  ranuras.push_back(Ranura{.acorde = acorde});
  return ranuras.size() - 1;
}

// A position past the end appends.
void Progresion::insertar(std::size_t i, const Ranura& ranura) {
  const std::size_t at = std::min(i, ranuras.size());
  ranuras.insert(ranuras.begin() + static_cast<std::ptrdiff_t>(at), ranura);
}

std::optional<Ranura> Progresion::quitar(std::size_t i) {
  if (i >= ranuras.size()) return std::nullopt;
  Ranura out = ranuras[i];
  ranuras.erase(ranuras.begin() + static_cast<std::ptrdiff_t>(i));
  return out;
}

// `to` is the slot's final index, counted after the removal: moving 0 to 2 in A B C D gives B C A
// D. No move is made, and false returned, when the indexes are equal or either is out of range.
bool Progresion::mover(std::size_t from, std::size_t to) {
  if (from >= ranuras.size() || to >= ranuras.size() || from == to) return false;
  Ranura r = ranuras[from];
  ranuras.erase(ranuras.begin() + static_cast<std::ptrdiff_t>(from));
  // After the erase, `to` can equal the size, which inserts at the end.
  ranuras.insert(ranuras.begin() + static_cast<std::ptrdiff_t>(to), r);
  return true;
}

std::optional<std::size_t> Progresion::duplicar(std::size_t i) {
  if (i >= ranuras.size()) return std::nullopt;
  const Ranura copia = ranuras[i];
  ranuras.insert(ranuras.begin() + static_cast<std::ptrdiff_t>(i + 1), copia);
  return i + 1;
}

// `n` is the total number of passes: 3 turns four slots into twelve, while 0 and 1 change nothing.
void Progresion::repetir(std::size_t n) {
  if (n <= 1 || ranuras.empty()) return;
  // The copy is needed because a vector may not insert a range of its own elements.
  const std::vector<Ranura> una = ranuras;
  for (std::size_t k = 1; k < n; ++k)
    ranuras.insert(ranuras.end(), una.begin(), una.end());
}

// Only the roots change, not the octaves, so B raised by one becomes the C of the same octave and
// sounds lower.
void Progresion::transponer(std::int64_t n) {
  // Brings the shift into 0..11, -1 becoming 11, so the sum below cannot overflow.
  const std::int64_t paso = plat::num::mod_floor<std::int64_t>(n, 12);
  for (Ranura& r : ranuras)
    r.acorde.root = korin_core::pitch_class_of(korin_core::number(r.acorde.root) + paso);
}

// Lengths 1, 2, 1 give starts 0, 1, 3. The raw lengths are added; the renderer's minimum slot
// length does not affect them.
std::vector<float> Progresion::inicios() const {
  std::vector<float> out;
  out.reserve(ranuras.size());
  float b = 0.f;
  for (const Ranura& r : ranuras) {
    out.push_back(b);
    b += r.compases;
  }
  return out;
}

float Progresion::compases() const {
  float total = 0.f;
  for (const Ranura& r : ranuras)
    total += r.compases;
  return total;
}

}  // namespace korin_acordes
