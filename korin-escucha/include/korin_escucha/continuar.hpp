// New bars after a piece of material: one diatonic chord per bar and a melody walked by a
// first-order Markov chain over the key's degrees, learned from the material's own notes, on
// rhythms drawn from duration tables chosen by note density. Beats 0 and 2 of each bar are
// pulled onto chord tones. Pure: equal inputs and seeds give equal continuations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/records.hpp"

namespace korin_escucha {

// What a planner (a person or a language model) imposes on a continuation.
struct PlanContinuacion {
  // Scale degree (0 = tonic) of each new bar's chord, used cyclically and taken modulo the
  // number of scale notes; absent or empty = the material's own degrees.
  std::optional<std::vector<std::size_t>> grados;
  // Note density, clamped to 0.05..1; absent (or NaN) = derived from the material.
  std::optional<float> densidad;

  bool operator==(const PlanContinuacion&) const = default;
};

// continuar_con_plan with an empty plan.
Continuacion continuar(const Semilla& material, std::size_t compases, std::uint64_t seed);

// `compases` new bars (0 counts as 1) from the first whole bar after the material: its key
// (C major without notes or chords), its tempo (inferred from audio within 60..180 BPM, else
// 120), one chord per bar and melody notes within 55..84. Never fails. At most two hours of a
// track at 120 BPM are read for its chords.
Continuacion continuar_con_plan(const Semilla& material, std::size_t compases, std::uint64_t seed,
                                const PlanContinuacion& plan);

// Index of the first scale note whose pitch class is the chord's root; 0 when none.
std::size_t grado_de_raiz(const korin_core::Scale& scale, const korin_core::Chord& chord);

// Index of the first scale note with the class of the pitch snapped into the scale; 0 when none.
std::size_t grado_de_pitch(const korin_core::Scale& scale, korin_core::Pitch pitch);

// grado_de_raiz of every chord, in order.
std::vector<std::size_t> grados_de_fragmento(const korin_core::Scale& scale,
                                             std::span<const korin_core::Chord> chords);

// The chords of the notes as one track "Melodía" at the tempo, one per 4 beats, times dropped;
// none when the notes read as percussion.
std::vector<korin_core::Chord> progresion_fragmento(std::span<const korin_core::ScoreNote> notes,
                                                    float tempo_bpm);

// A diatonic chord of the scale every 4 beats from `desde`, for `compases` bars, bar i on degree
// grados[i mod size] (taken modulo the scale's size), seventh chords when `septimas` is set.
// Empty when there are no degrees.
std::vector<AcordeEnTiempo> extender_con_grados(std::span<const std::size_t> grados,
                                                const korin_core::Scale& scale, bool septimas,
                                                float desde, std::size_t compases);

}  // namespace korin_escucha
