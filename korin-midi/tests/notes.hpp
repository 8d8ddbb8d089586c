// Notes as the MIDI tests write them: pitch, start and duration in beats, velocity.
#pragma once

#include <cstdint>

#include "korin_core/score.hpp"

namespace midi_test {

inline korin_core::ScoreNote note(int pitch, float start, float duration, int velocity = 100) {
  return {korin_core::Pitch{static_cast<std::uint8_t>(pitch)}, start, duration,
          static_cast<std::uint8_t>(velocity)};
}

}  // namespace midi_test
