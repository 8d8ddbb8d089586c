// What the playback mix and the waveform peaks share: beats to frames, the oscillators the
// application renders with, and a clip's samples as playback shapes them.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_synth/renderer.hpp"
#include "korin_synth/voice.hpp"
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

// The clip resampled to `sample_rate`, then pitch- and formant-shifted when either shift passes
// a thousandth of a semitone. At its own rate and unshifted it is read where it is stored;
// otherwise `storage` holds the result.
inline std::span<const float> shaped_clip(const korin_core::AudioClip& clip,
                                          std::uint32_t sample_rate, std::vector<float>& storage) {
  std::span<const float> samples = clip.samples.view();
  if (clip.sample_rate != sample_rate && clip.sample_rate != 0 && sample_rate != 0) {
    storage = clip.resampled(sample_rate);
    samples = storage;
  }
  if (!samples.empty() &&
      (std::fabs(clip.pitch_semitones) > 0.001f || std::fabs(clip.formant_semitones) > 0.001f)) {
    storage = korin_synth::voice::psola_shift(samples, sample_rate, clip.pitch_semitones,
                                              clip.formant_semitones);
    samples = storage;
  }
  return samples;
}

}  // namespace korin_app_vistral::timing
