// Beats to time and the oscillators the application renders with, shared by the playback mix
// and the waveform peaks.
#pragma once

#include <cmath>
#include <cstdint>

#include "korin_synth/renderer.hpp"
#include "plat/num.hpp"

namespace korin_app_vistral::timing {

// 60 / max(tempo, 1): a tempo below 1 beat a minute, or not a number, counts as 1.
inline float seconds_per_beat(float tempo_bpm) {
  return 60.f / std::fmax(tempo_bpm, 1.f);
}

// beats × seconds per beat × rate, formed in double (a float frame index stops being exact past
// 2^24 frames, some six minutes in) and truncated; negative or not a number gives 0, beyond the
// 64-bit range its largest value.
inline std::uint64_t beats_to_frames(float beats, float seconds_per_beat,
                                     std::uint32_t sample_rate) {
  const double frames = static_cast<double>(beats) * static_cast<double>(seconds_per_beat) *
                        static_cast<double>(sample_rate);
  return plat::num::saturating_cast<std::uint64_t>(frames);
}

// The beat at a frame; 0 where a zero rate or tempo leaves no time axis.
inline float frame_to_beat(std::uint64_t frame, float seconds_per_beat, std::uint32_t sample_rate) {
  const double frames_per_beat =
      static_cast<double>(seconds_per_beat) * static_cast<double>(sample_rate);
  if (!(frames_per_beat > 0.0)) return 0.f;
  return static_cast<float>(static_cast<double>(frame) / frames_per_beat);
}

// The application's oscillators: the default envelope and a sine.
inline korin_synth::renderer::OscRenderer oscillators(std::uint32_t sample_rate) {
  return {.sample_rate = sample_rate,
          .attack = 0.01f,
          .decay = 0.05f,
          .sustain = 0.7f,
          .release = 0.1f,
          .wave = korin_core::Wave::Sine};
}

}  // namespace korin_app_vistral::timing
