// A song's harmony as slots that follow one another without gaps, each a chord held for some
// bars with its octave, inversion and, optionally, its own strumming pattern.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korin_acordes/paleta.hpp"
#include "korin_core/chord.hpp"

namespace korin_acordes {

// A default slot is a new one: one bar, octave 4, root position, the song's pattern.
struct Ranura {
  korin_core::Chord acorde;
  float compases = 1.f;               // may be fractional
  std::optional<std::size_t> patron;  // index into the bank; none: the song's default
  std::int32_t octava = 4;            // the root sounds at (octava + 1) × 12 + root
  std::uint8_t inversion = 0;         // tones moved up an octave (at most 4 are applied)

  // The chord symbol, "C#m7".
  std::string nombre() const;

  bool operator==(const Ranura&) const = default;
};

// A cadence template: its chip name and its scale degrees.
struct Cadencia {
  std::string_view nombre;
  std::span<const std::uint8_t> grados;
};

// The ten cadence templates in chip order; the names use an en dash.
extern const std::array<Cadencia, 10> kCadencias;

struct Progresion {
  std::vector<Ranura> ranuras;

  // One new slot per degree, holding the palette's chord on it.
  static Progresion desde_grados(const Paleta& p, std::span<const std::uint8_t> grados);
  // The degrees of cadence row i; a row past the table is row 0.
  static Progresion cadencia(const Paleta& p, std::size_t fila);

  // Appends a new slot holding the chord; returns its index.
  std::size_t agregar(const korin_core::Chord& acorde);
  // Inserts at min(i, length).
  void insertar(std::size_t i, const Ranura& ranura);
  // Removes and returns slot i; none and no change past the end.
  std::optional<Ranura> quitar(std::size_t i);
  // Moves slot `from` to end at position `to`; false and no change when either is past the end
  // or they are equal.
  bool mover(std::size_t from, std::size_t to);
  // Inserts a copy of slot i after it and returns i + 1; none and no change past the end.
  std::optional<std::size_t> duplicar(std::size_t i);
  // For n ≥ 2, the slots become n consecutive copies of themselves.
  void repetir(std::size_t n);
  // Every root moves n semitones (mod 12); octaves, lengths and patterns stay.
  void transponer(std::int64_t n);

  // The start bar of each slot: the running sum of `compases`, as stored.
  std::vector<float> inicios() const;
  // The sum of all `compases`; 0 when empty.
  float compases() const;

  bool operator==(const Progresion&) const = default;
};

}  // namespace korin_acordes
