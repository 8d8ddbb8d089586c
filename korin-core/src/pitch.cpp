/*
 * Converts between pitch numbers, classes and names, leaving range checks to `midi_pitch`.
 */
#include "korin_core/pitch.hpp"

#include <fmt/format.h>

#include <array>

#include "pitch_math.hpp"
#include "plat/num.hpp"

namespace korin_core {

std::string_view display_name(PitchClass pc) {
  static constexpr std::array<std::string_view, kPitchClassCount> kNames = {
      "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return kNames[static_cast<std::size_t>(pc)];
}

// The floored remainder is never negative: −1 gives 11, which is B, so the cast yields a valid
// enumerator.
PitchClass pitch_class_of(std::int64_t semitones) {
  return static_cast<PitchClass>(plat::num::mod_floor<std::int64_t>(semitones, kPitchClassCount));
}

std::optional<Pitch> Pitch::from_class_octave(PitchClass pc, std::int32_t octave) {
  return detail::midi_pitch(octave_base(pc, octave));
}

// Widened before adding, so an extreme shift cannot overflow and land back in range.
std::optional<Pitch> Pitch::transpose(std::int32_t semitones) const {
  return detail::midi_pitch(std::int64_t{number} + semitones);
}

std::string Pitch::name() const {
  return fmt::format("{}{}", display_name(pitch_class()), number / 12 - 1);
}

}  // namespace korin_core
