// The circle of fifths around a palette: moving by fifths, the relative key, the three usual
// destinations and five borrowed chords that lean out of the key.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "korin_acordes/paleta.hpp"
#include "korin_core/chord.hpp"
#include "korin_core/pitch.hpp"

namespace korin_acordes {

// A borrowed-chord suggestion with its one-line explanation.
struct Prestado {
  std::string_view nombre;
  std::string_view explicacion;
  korin_core::Chord acorde;
};

namespace quintas {

// 0..11 clockwise from C: C G D A E B F# C# G# D# A# F.
int posicion(korin_core::PitchClass pc);

// The class n steps away on the circle; positive n goes clockwise (toward the sharp keys).
korin_core::PitchClass mover(korin_core::PitchClass tonica, std::int64_t n);

// The palette with its tonic moved n steps; kind and sevenths kept.
Paleta modular(const Paleta& p, std::int64_t n);

// Mayor → Menor three semitones down, Menor → Mayor three up; sevenths kept.
Paleta relativa(const Paleta& p);

// Steps between two classes on the circle, 0..6.
int distancia(korin_core::PitchClass a, korin_core::PitchClass b);

// One step clockwise, one counter-clockwise, the relative key; each with its text.
std::array<std::pair<Paleta, std::string_view>, 3> destinos(const Paleta& p);

// Five borrowed chords; the first is V/V for both kinds, the rest depend on the kind.
std::array<Prestado, 5> prestados(const Paleta& p);

}  // namespace quintas

}  // namespace korin_acordes
