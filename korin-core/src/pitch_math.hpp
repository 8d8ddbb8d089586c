// Pitch arithmetic is done in 64 bits, so an octave or shift far out of range gives no pitch
// rather than a wrapped, valid-looking one.
#pragma once

#include <cstdint>
#include <optional>

#include "korin_core/pitch.hpp"

namespace korin_core {

// 12 × (octave + 1) + class: the first pitch of that class in that octave.
inline std::int64_t octave_base(PitchClass pc, std::int32_t octave) {
  return 12 * (std::int64_t{octave} + 1) + number(pc);
}

namespace detail {

inline bool in_midi_range(std::int64_t n) {
  return n >= 0 && n <= 127;
}

inline std::optional<Pitch> midi_pitch(std::int64_t n) {
  if (!in_midi_range(n)) return std::nullopt;
  return Pitch{static_cast<std::uint8_t>(n)};
}

}  // namespace detail
}  // namespace korin_core
