// A chord sheet played into a score: the slots strummed with their patterns on "Acordes", a
// root-and-fifth bass on "Bajo" and, in 4/4, the generation library's drums. Pure: the same
// progression, bank and settings always give the same score, and nothing is printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "korin_acordes/banco.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/score.hpp"
#include "korin_genesis/brief.hpp"

namespace korin_acordes {

// A song's playback settings; the defaults are a new song's.
struct Ajustes {
  float bpm = 100.f;             // the score's tempo
  float beats_por_compas = 4.f;  // at least 1 when rendering
  std::size_t patron = 2;        // bank index for slots without their own ("Rasgueo pop")
  bool bajo = true;              // the bass track
  std::int32_t octava_bajo = 2;  // carried in the file; the bass follows each slot's octave
  bool bateria = false;          // the drum track, in 4/4 only
  korin_genesis::Style estilo = korin_genesis::Style::Pop;
  std::uint64_t semilla = 1;  // seed of the drums' generator
  float swing = 0.f;          // delay of odd steps, in steps, limited to 0..0.49

  bool operator==(const Ajustes&) const = default;
};

namespace render {

// What one rendering produces at most, so a hand-edited song cannot hang or exhaust memory:
// two hours of music at the tempo clamped to 1..1000 BPM (120,000 beats at the most), and at
// most 64 step positions per beat of that (what the bank's 64-step patterns reach in one-beat
// bars). Chord steps, bass notes and drum bars past the bound are not produced; a step or bar
// count that is not finite counts as reaching it, and so does a slot whose start is not finite.
inline constexpr float kMinutosMax = 120.f;
inline constexpr std::uint64_t kPosicionesPorBeat = 64;

// The bound in beats for a tempo (a tempo that is not a number gets the largest one).
float beats_max(float bpm);

// The slot's chord in its octave with min(inversion, 4) inversions, ascending; empty when the
// root does not exist in that octave.
std::vector<korin_core::Pitch> voces_de(const Ranura& ranura);

// Tracks "Acordes" (always), "Bajo" (when on and not empty) and the drum track (in 4/4, when
// on and not empty), at the tempo `bpm`.
korin_core::Score render(const Progresion& progresion, const Banco& banco, const Ajustes& ajustes);

}  // namespace render

}  // namespace korin_acordes
