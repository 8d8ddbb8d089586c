/*
 * Derives a key's chords from its tonic, its kind and the sevenths switch. The degree list and the
 * degree search both go through grado, so they agree on which chords the key has, while the
 * diatonic test looks at single notes and accepts more. Degrees count from zero, and the numeral's
 * case and sign follow the chord's quality, not the degree.
 */
#include "korin_acordes/paleta.hpp"

#include <algorithm>
#include <cctype>

#include "korin_genesis/harmony.hpp"

namespace korin_acordes {

using korin_core::Chord;
using korin_core::ChordQuality;
using korin_core::PitchClass;

namespace {

constexpr std::array<std::string_view, 7> kNumerales = {"I", "II", "III", "IV", "V", "VI", "VII"};

}  // namespace

korin_core::Scale escala(TipoTonalidad tipo, PitchClass tonica) {
  return tipo == TipoTonalidad::Menor ? korin_core::Scale::natural_minor(tonica)
                                      : korin_core::Scale::major(tonica);
}

korin_core::Scale Paleta::escala() const {
  return korin_acordes::escala(tipo, tonica);
}

// The degree wraps, so 7 is the tonic again.
Chord Paleta::grado(std::size_t i) const {
  // The stacking keeps a diminished degree a triad even with sevenths on.
  return korin_genesis::diatonic_chord(escala(), i % 7, septimas);
}

std::vector<std::pair<std::string, Chord>> Paleta::grados() const {
  std::vector<std::pair<std::string, Chord>> out;
  out.reserve(7);
  for (std::size_t i = 0; i < 7; ++i) {
    const Chord c = grado(i);
    out.emplace_back(paleta::romano(i, c.quality), c);
  }
  return out;
}

// Needs the same root and quality. In C major without sevenths G7 is not found, although
// es_diatonico accepts it because G, B, D and F are all in the scale.
std::optional<std::size_t> Paleta::grado_de(const Chord& acorde) const {
  for (std::size_t i = 0; i < 7; ++i) {
    if (grado(i) == acorde) return i;
  }
  return std::nullopt;
}

bool Paleta::es_diatonico(const Chord& acorde) const {
  const korin_core::Scale s = escala();
  return std::ranges::all_of(korin_core::intervals(acorde.quality), [&](std::uint8_t interval) {
    // The sum can pass the octave: A (9) plus a minor third (3) is 12, which must fold to 0, C.
    const int pc = (korin_core::number(acorde.root) + interval) % 12;
    return s.contains(korin_core::Pitch{static_cast<std::uint8_t>(pc)});
  });
}

std::string Paleta::nombre() const {
  std::string out(korin_core::display_name(tonica));
  out += tipo == TipoTonalidad::Menor ? " menor" : " mayor";
  return out;
}

// One row of twelve roots per quality, in the order of kCualidades. A chord sits at 12 × row +
// root, so A minor is at 12 × 1 + 9 = 21.
std::vector<Chord> Paleta::matriz() {
  std::vector<Chord> out;
  out.reserve(paleta::kCualidades.size() * 12);
  for (ChordQuality q : paleta::kCualidades) {
    for (int r = 0; r < 12; ++r)
      out.push_back(Chord{korin_core::pitch_class_of(r), q});
  }
  return out;
}

namespace paleta {

// Reordering this list moves the rows of matriz.
const std::array<ChordQuality, 17> kCualidades = {
    ChordQuality::Major,          ChordQuality::Minor,      ChordQuality::Dominant7,
    ChordQuality::Minor7,         ChordQuality::Major7,     ChordQuality::Sus2,
    ChordQuality::Sus4,           ChordQuality::Sixth,      ChordQuality::MinorSixth,
    ChordQuality::Add9,           ChordQuality::Dominant9,  ChordQuality::Minor9,
    ChordQuality::Power5,         ChordQuality::Diminished, ChordQuality::Diminished7,
    ChordQuality::HalfDiminished, ChordQuality::Augmented,
};

// Degree 6 diminished gives "vii" with a degree sign, and degree 4 as a dominant seventh gives
// plain "V". Signs are added after lowering, so tolower sees only ASCII letters.
std::string romano(std::size_t grado, ChordQuality cualidad) {
  std::string n(kNumerales[grado % 7]);
  auto minusculas = [&] {
    for (char& c : n)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  switch (cualidad) {
    case ChordQuality::Minor:
    case ChordQuality::Minor7:
    case ChordQuality::MinorSixth:
    case ChordQuality::Minor9:
      minusculas();
      break;
    case ChordQuality::Diminished:
    case ChordQuality::Diminished7:
      minusculas();
      n += "\u00B0";
      break;
    case ChordQuality::HalfDiminished:
      minusculas();
      n += "\u00F8";
      break;
    case ChordQuality::Augmented:
      n += "+";
      break;
    // Major, suspended, power and the remaining chords keep capitals, and their extensions are not
    // shown.
    default:
      break;
  }
  return n;
}

}  // namespace paleta

}  // namespace korin_acordes
