// The arrangement composer: a brief becomes a whole multi-track score of sections, with a
// melody, block chords, a bass line and drums shaped by each kind of section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korin_core/chord.hpp"
#include "korin_core/score.hpp"
#include "korin_genesis/brief.hpp"

namespace korin_genesis {

// Material other builders impose; an absent field is left to the composer.
struct PlanArreglo {
  std::optional<std::vector<korin_core::Chord>> progresion;             // every non-chorus section
  std::optional<std::vector<korin_core::Chord>> progresion_estribillo;  // every chorus
  std::optional<korin_core::Track> melodia;  // notes looped in place of the melody
  std::optional<korin_core::Track> bateria;  // notes looped in place of the drums
  bool operator==(const PlanArreglo&) const = default;
};

// compose_con with an empty plan.
korin_core::Score compose(const Brief& brief);

// The style's sections with markers, and the tracks "Melodía", "Acordes", "Bajo", "Batería"
// for the parts switched on. One generator from the brief's seed draws, in order: the verse and
// chorus progressions, then per section the melody, bass and drums. Overrides replace material
// after its draws, so a plan never shifts the random choices. Never fails; the same brief gives
// the same score, bit for bit.
korin_core::Score compose_con(const Brief& brief, const PlanArreglo& plan);

// One chord per bar: bar b gets chords[b mod size]. chords must not be empty.
std::vector<korin_core::Chord> tile(std::span<const korin_core::Chord> chords, std::size_t bars);

// A new track holding the notes looped from start_bar over `bars` bars; the loop length is
// whole bars measured from beat 0 to the last note end (at least one bar), and notes crossing
// the section's end are cut there.
korin_core::Track tile_notes(std::span<const korin_core::ScoreNote> notes, std::size_t start_bar,
                             std::size_t bars, std::string name);

// 0 semitones: an exact copy. Otherwise a new track with the same name and default settings
// holding every note transposed, notes that would leave 0..127 dropped.
korin_core::Track lift_notes(const korin_core::Track& track, std::int32_t semitones);

}  // namespace korin_genesis
