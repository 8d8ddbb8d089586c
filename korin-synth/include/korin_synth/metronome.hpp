// Metronome clicks mixed into a rendered buffer, and a count-in of clicks put in front of one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "korin_synth/audio.hpp"

namespace korin_synth::metronome {

// Click settings; the defaults are the application's.
struct ClickParams {
  float attack = 0.001f;  // seconds
  float decay = 0.04f;    // seconds
  float sustain = 0.f;    // level
  float release = 0.08f;  // seconds
  float beat_hz = 1500.f;
  float accent_hz = 2000.f;  // bar starts
  float gain = 0.35f;
  std::uint8_t beats_per_bar = 4;  // accent period; 0 acts as 1
};

// Adds a click (a 0.05 s note plus its release) at every beat from `first_beat` that starts in
// the buffer, at most `count` of them; a click running past the end is cut. At most two hours'
// worth of click frames are computed per call: beyond that later clicks are left out.
void mix_clicks(std::span<float> samples, std::uint32_t sample_rate, std::uint16_t channels,
                float seconds_per_beat, const ClickParams& params, std::uint32_t first_beat,
                std::optional<std::uint32_t> count);

// A new buffer: ceil(rate · beats · seconds per beat) frames of clicks (at most two hours),
// then the input's samples unchanged; same rate and channel count.
audio::AudioBuffer prepend_count_in(audio::AudioBuffer buffer, float seconds_per_beat,
                                    std::uint32_t beats, const ClickParams& params);

}  // namespace korin_synth::metronome
