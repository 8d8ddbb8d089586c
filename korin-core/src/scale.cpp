/*
 * Builds common scales and finds pitches in them. The searches walk outward one semitone at a time
 * and ask `contains` about each candidate, so the intervals need no particular order there.
 */
#include "korin_core/scale.hpp"

#include <algorithm>

#include "pitch_math.hpp"
#include "plat/num.hpp"

namespace korin_core {

Scale Scale::major(PitchClass root) {
  return {root, {0, 2, 4, 5, 7, 9, 11}};
}
Scale Scale::natural_minor(PitchClass root) {
  return {root, {0, 2, 3, 5, 7, 8, 10}};
}
Scale Scale::pentatonic_major(PitchClass root) {
  return {root, {0, 2, 4, 7, 9}};
}

// The floored remainder handles classes below the root: C against root A is 0 − 9, which becomes
// 3, a tone of A minor.
bool Scale::contains(Pitch p) const {
  const auto above = plat::num::mod_floor(number(p.pitch_class()) - number(root), kPitchClassCount);
  return std::ranges::find(intervals, above) != intervals.end();
}

namespace {

// The first scale tone 1..11 semitones away in one direction, within 0..127.
std::optional<Pitch> next_in_direction(const Scale& s, Pitch from, int direction) {
  // Eleven is enough: twelve semitones away the class repeats.
  for (int d = 1; d <= 11; ++d) {
    const auto candidate = detail::midi_pitch(from.number + direction * d);
    if (candidate && s.contains(*candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

Pitch Scale::nearest_in_scale(Pitch p) const {
  if (contains(p)) return p;
  for (int d = 1; d <= 11; ++d) {
    for (int direction : {1, -1}) {
      const auto candidate = detail::midi_pitch(p.number + direction * d);
      if (candidate && contains(*candidate)) return *candidate;
    }
  }
  return p;
}

// In C major, 61 with one step snaps to 62, since up wins the tie with 60, then moves to 64. Zero
// steps only snaps.
std::optional<Pitch> Scale::step_in_scale(Pitch p, std::int32_t steps) const {
  Pitch current = nearest_in_scale(p);
  const int direction = steps > 0 ? 1 : -1;
  // Every step moves at least one semitone, so any count past 127 fails within 128 rounds.
  const std::int64_t count = std::min<std::int64_t>(std::abs(std::int64_t{steps}), 128);
  for (std::int64_t i = 0; i < count; ++i) {
    const auto next = next_in_direction(*this, current, direction);
    if (!next) return std::nullopt;
    current = *next;
  }
  return current;
}

// The octave is counted from the root: A minor in octave 4 runs from 69 to 79.
std::vector<Pitch> Scale::pitches_in_octave(std::int32_t octave) const {
  std::vector<Pitch> out;
  const std::int64_t base = octave_base(root, octave);
  if (!detail::in_midi_range(base)) return out;
  for (std::uint8_t interval : intervals) {
    if (auto p = detail::midi_pitch(base + interval)) out.push_back(*p);
  }
  return out;
}

}  // namespace korin_core
