// Master feedback delay and reverb, applied in place to a rendered buffer after the tracks are
// mixed. Nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"

namespace korin_synth::effects {

// One damped reverb comb.
struct CombFilter {
  std::vector<float> buffer;  // zeros at creation
  std::size_t index = 0;      // next position
  float feedback = 0.f;
  float damping = 0.f;
  float state = 0.f;  // low-pass memory

  static CombFilter make(std::size_t length, float feedback, float damping);
  // Returns the delayed sample and stores the damped feedback plus the input.
  float process(float x);
};

// One reverb all-pass with feedback 0.5.
struct AllPass {
  std::vector<float> buffer;
  std::size_t index = 0;

  static AllPass make(std::size_t length);
  float process(float x);
};

// A filter length tuned at 44.1 kHz moved to another rate: length · rate / 44100, rounded
// halves away from zero, at least 1.
std::size_t scaled_delay(std::size_t length_at_44k1, std::uint32_t sample_rate);

// Feedback delay of `time_beats` beats per channel, wet share min(mix, 1), feedback clamped to
// 0..0.95. Nothing changes when the delay is 0 frames or the mix is not positive (NaN included).
void apply_master_delay(audio::AudioBuffer& buffer, float seconds_per_beat,
                        const korin_core::DelayParams& params);

// Four damped combs in parallel then two all-passes in series, per channel, wet share
// min(mix, 1). Nothing changes when the mix is not positive (NaN included).
void apply_master_reverb(audio::AudioBuffer& buffer, const korin_core::ReverbParams& params);

// What every render ends with: the score's master delay, then its reverb, then the buffer scaled
// to peak 1 only when it would clip.
void apply_master(audio::AudioBuffer& buffer, float seconds_per_beat,
                  const korin_core::Score& score);

}  // namespace korin_synth::effects
