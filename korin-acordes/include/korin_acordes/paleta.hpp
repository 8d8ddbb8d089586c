// The key palette of a chord sheet: the seven degree chords of one key with their roman
// numerals, and the free palette of every root and quality.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"

namespace korin_acordes {

enum class TipoTonalidad : std::uint8_t { Mayor, Menor };

// The major scale of the tonic for Mayor, its natural minor for Menor.
korin_core::Scale escala(TipoTonalidad tipo, korin_core::PitchClass tonica);

struct Paleta {
  korin_core::PitchClass tonica = korin_core::PitchClass::C;
  TipoTonalidad tipo = TipoTonalidad::Mayor;
  bool septimas = false;

  korin_core::Scale escala() const;

  // The chord stacked in thirds on degree i (mod 7), a seventh chord when `septimas`; the
  // diminished degree stays a triad.
  korin_core::Chord grado(std::size_t i) const;

  // Degrees 0..6 as (roman numeral styled for the quality, chord).
  std::vector<std::pair<std::string, korin_core::Chord>> grados() const;

  // The first degree whose chord is this one (same root and quality).
  std::optional<std::size_t> grado_de(const korin_core::Chord& acorde) const;

  // Whether every tone of the chord is a pitch class of the scale.
  bool es_diatonico(const korin_core::Chord& acorde) const;

  // "C# menor": tonic name, one space, "mayor" or "menor".
  std::string nombre() const;

  // 204 chords: for each quality of the free-palette order, the roots C to B.
  static std::vector<korin_core::Chord> matriz();

  bool operator==(const Paleta&) const = default;
};

namespace paleta {

// The free palette's quality order.
extern const std::array<korin_core::ChordQuality, 17> kCualidades;

// The numeral of degree mod 7 styled for the quality: lower case for minor qualities, "°" after
// diminished ones, "ø" after half-diminished, "+" after augmented.
std::string romano(std::size_t grado, korin_core::ChordQuality cualidad);

}  // namespace paleta

}  // namespace korin_acordes
