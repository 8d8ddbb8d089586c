// Melody and bass lines over one chord per bar. Every random choice comes from the caller's
// generator in a fixed order, so a seed reproduces a part exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "korin_core/chord.hpp"
#include "korin_core/score.hpp"
#include "korin_genesis/brief.hpp"
#include "korin_genesis/rng.hpp"

namespace korin_genesis {

// The mood's melody octave, velocity and density (the density melody_track uses).
struct MelodyMood {
  std::int32_t octave = 5;
  std::int32_t velocity = 96;
  float density = 0.7f;
};
MelodyMood melody_mood(Mood mood);

// "Melodía": one bar per chord from bar start_bar, in the brief's scale, the mood's octave
// range (low = root in the mood's octave, high = low + 19) and loudness × velocity_factor.
// density (clamped to 0.05..1, NaN as 0.05) sets the note lengths and the rest chance. With no
// chords the track is empty and nothing is drawn. Draws per bar: one per note length; then per
// length a rest coin (not for the bar's first), a pick for the section's first note or, off
// beats 0 and 2, a coin and on a step two more (direction, size), and one for the velocity.
korin_core::Track melody_section(const Brief& brief, std::span<const korin_core::Chord> chords,
                                 std::size_t start_bar, float density, float velocity_factor,
                                 Rng& rng);

// melody_section from bar 0 with the mood's density and velocity factor 1.
korin_core::Track melody_track(const Brief& brief, std::span<const korin_core::Chord> chords,
                               Rng& rng);

// "Bajo": the style's root-and-fifth pattern on each chord's root in octave 2, one draw per
// note for its velocity (velocity_factor × 92 − 6 plus 0..12).
korin_core::Track bass_section(const Brief& brief, std::span<const korin_core::Chord> chords,
                               std::size_t start_bar, float velocity_factor, Rng& rng);

// bass_section from bar 0 with velocity factor 1.
korin_core::Track bass_track(const Brief& brief, std::span<const korin_core::Chord> chords,
                             Rng& rng);

}  // namespace korin_genesis
