// A key or mode: a root and the semitones of each degree above it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "korin_core/pitch.hpp"

namespace korin_core {

struct Scale {
  PitchClass root = PitchClass::C;
  // Degree offsets in degree order, the first being 0. An offset of 12 or more never matches.
  std::vector<std::uint8_t> intervals;

  static Scale major(PitchClass root);             // 0 2 4 5 7 9 11
  static Scale natural_minor(PitchClass root);     // 0 2 3 5 7 8 10
  static Scale pentatonic_major(PitchClass root);  // 0 2 4 7 9

  // Whether (class − root) mod 12 is one of the stored intervals.
  bool contains(Pitch p) const;

  // The pitch itself when in the scale, else the nearest scale tone within 11 semitones, the
  // upper one winning a tie; the pitch unchanged when nothing matches.
  Pitch nearest_in_scale(Pitch p) const;

  // Snaps to the nearest tone, then moves |steps| scale degrees up or down; none when any step
  // would leave 0..127 (never a partial move).
  std::optional<Pitch> step_in_scale(Pitch p, std::int32_t steps) const;

  // The scale's tones of one octave in interval order, those outside 0..127 skipped.
  std::vector<Pitch> pitches_in_octave(std::int32_t octave) const;

  bool operator==(const Scale&) const = default;
};

}  // namespace korin_core
