/*
 * Composes a new song from a brief while keeping chosen parts of an existing score. The melody and
 * the chords go into the plan before composing, and tracks with audio are added to the finished
 * result. A part that is switched off or not found is left unset in the plan.
 */
#include "korin_escucha/revestir.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "korin_escucha/chords.hpp"
#include "korin_genesis/arrange.hpp"
#include "plat/num.hpp"
#include "plat/unicode/text.hpp"

namespace korin_escucha {

namespace {

using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

bool has_samples(const Track& t) {
  return t.audio && !t.audio->samples.empty();
}

// Needs at least one note, or the division is 0 ÷ 0. pista_de_melodia checks this before calling.
float mean_pitch(const Track& t) {
  float sum = 0.f;
  for (const ScoreNote& n : t.notes)
    sum += static_cast<float>(n.pitch.number);
  return sum / static_cast<float>(t.notes.size());
}

// A new track of the same name and default settings, its notes moved back by the whole bars
// before the first one.
Track kept_melody(const Track& melody) {
  float earliest = std::numeric_limits<float>::infinity();
  for (const ScoreNote& n : melody.notes)
    if (n.start < earliest) earliest = n.start;
  // Moving by whole bars keeps each position within the bar: a first note at 9.5 gives m = 8 and
  // moves to 1.5. Without a finite start nothing is moved.
  const float m = std::isfinite(earliest) ? std::floor(earliest / 4.f) * 4.f : 0.f;

  Track out;
  out.name = melody.name;
  for (const ScoreNote& n : melody.notes) {
    const float start = n.start - m;
    out.add(ScoreNote{n.pitch, start > 0.f ? start : 0.f, n.duration, n.velocity});
  }
  return out;
}

}  // namespace

const Track* pista_de_melodia(const Score& score) {
  // A name match wins outright, before any test for percussion, audio or overlapping notes. Tracks
  // without notes are passed over.
  for (const Track& t : score.tracks)
    if (!t.notes.empty() && plat::unicode::to_lower(t.name).contains("melod")) return &t;

  const Track* best = nullptr;
  float best_mean = 0.f;
  for (const Track& t : score.tracks) {
    if (t.notes.empty() || has_samples(t) || es_percusion(t) || !monofonia(t)) continue;
    const float mean = mean_pitch(t);
    // Highest mean pitch wins, and on a tie the later track does.
    if (!best || mean >= best_mean) {
      best = &t;
      best_mean = mean;
    }
  }
  return best;
}

// Compares onsets on a grid of sixteenths of a beat and ignores durations. Ten notes on 8 slots
// pass with 50 < 56, while a lone three-note chord fails with 15 < 7.
bool monofonia(const Track& track) {
  std::vector<std::int32_t> slots;
  slots.reserve(track.notes.size());
  for (const ScoreNote& n : track.notes)
    slots.push_back(plat::num::saturating_round<std::int32_t>(n.start * 16.f));
  // unique removes only neighbouring duplicates, so the slots have to be sorted first.
  std::ranges::sort(slots);
  const auto distinct = static_cast<std::size_t>(
      std::distance(slots.begin(), std::unique(slots.begin(), slots.end())));
  // notes ÷ distinct < 1.4, in whole numbers.
  return 5 * track.notes.size() < 7 * distinct || track.notes.empty();
}

std::vector<korin_core::Chord> progresion_de(std::span<const AcordeEnTiempo> chords) {
  std::vector<korin_core::Chord> out;
  out.reserve(chords.size());
  for (const AcordeEnTiempo& c : chords)
    out.push_back(c.acorde);
  return out;
}

Score revestir(const Score& pieza, const korin_genesis::Brief& brief,
               const OpcionesRevestir& opciones) {
  korin_genesis::PlanArreglo plan;
  if (opciones.mantener_melodia)
    if (const Track* melody = pista_de_melodia(pieza)) plan.melodia = kept_melody(*melody);
  if (opciones.mantener_armonia) {
    std::vector<korin_core::Chord> chords = progresion_de(deducir_acordes_score(pieza, 4.f));
    if (!chords.empty()) plan.progresion = std::move(chords);
  }

  Score out = korin_genesis::compose_con(brief, plan);
  if (opciones.mantener_audio)
    for (const Track& t : pieza.tracks)
      if (has_samples(t)) out.add_track(t);
  return out;
}

}  // namespace korin_escucha
