// Re-dressing a piece in another style: the arrangement composer writes it anew from a brief,
// keeping the melody, the harmony and the recorded audio tracks when asked to.
#pragma once

#include <span>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/records.hpp"
#include "korin_genesis/brief.hpp"

namespace korin_escucha {

struct OpcionesRevestir {
  bool mantener_melodia = false;  // the melody track's notes become the new melody
  bool mantener_armonia = false;  // the piece's chords become the new progression
  bool mantener_audio = false;    // tracks with recorded audio are copied after the new ones

  bool operator==(const OpcionesRevestir&) const = default;
};

// compose_con of the brief (used unchanged, its key included) with the kept material: the
// melody moved back by whole bars so its first note falls in bar 0, the chords of the whole
// piece in 4-beat windows (at most two hours at its tempo), then every track whose clip has
// samples, unchanged. Never fails.
korin_core::Score revestir(const korin_core::Score& pieza, const korin_genesis::Brief& brief,
                           const OpcionesRevestir& opciones);

// The first track with notes whose lower-cased name holds "melod"; else, of the tracks with
// notes, no sampled clip, not percussion and monophonic, the one with the highest mean pitch
// (the later one on a tie); else none. Points into the score.
const korin_core::Track* pista_de_melodia(const korin_core::Score& score);

// Whether notes ÷ distinct onset slots (start × 16 rounded) is below 1.4; true without notes.
bool monofonia(const korin_core::Track& track);

// The chords, in order, times dropped.
std::vector<korin_core::Chord> progresion_de(std::span<const AcordeEnTiempo> chords);

}  // namespace korin_escucha
