// Offline processing of mono voice takes: pitch detection by autocorrelation, pitch-synchronous
// marks, PSOLA pitch and formant shifting, a resampling pitch shifter for takes without marks,
// and autotune toward a scale. Nothing fails: degenerate input gives no pitch, no marks, or a
// copy, and every processing function keeps the input's length (except resample).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korin_core/scale.hpp"

namespace korin_synth::voice {

// Three lists of equal length; marks are sample indices, strictly increasing, and periods are
// in samples.
struct PitchMarks {
  std::vector<std::size_t> marks;
  std::vector<float> periods;
  std::vector<bool> voiced;
  bool operator==(const PitchMarks&) const = default;
};

// Fundamental of the 2·(rate/70) samples at the middle of the clip, from the best normalised
// autocorrelation lag in rate/1000 … rate/70 (so whole-sample lags: 440 Hz at 44100 reads 441).
// None for silence, short clips or a best correlation below 0.3.
std::optional<float> detect_pitch_hz(std::span<const float> samples, std::uint32_t sample_rate);

// The best lag in [min_lag, max_lag) of the samples within max_lag of `centre`; none when that
// window is short or silent or nothing correlates to 0.3.
std::optional<float> local_period(std::span<const float> samples, std::size_t centre,
                                  std::size_t min_lag, std::size_t max_lag);

// One mark per period, from the first voiced 128-sample block on, each at the best-correlated
// place near one period after the previous; empty when no block is voiced.
PitchMarks pitch_marks(std::span<const float> samples, std::uint32_t sample_rate);

// Overlap-adds Hann-windowed two-period grains around the marks at a spacing of period ÷ ratio
// (ratios clamped to 0.5…2), each grain resampled by 1/formant (clamped to 0.5…2) to move the
// formants. Samples no grain reaches are copied from the input.
std::vector<float> psola_synth(std::span<const float> samples, std::span<const std::size_t> marks,
                               std::span<const float> periods, std::span<const float> ratios,
                               float formant_factor);

// Shifts pitch and formants (semitones, each clamped to −12…12): PSOLA when the take has more
// than two marks, otherwise pitch_shift, which ignores the formant shift. Takes shorter than
// 2048 samples, a rate of 0 and shifts within 0.001 give a copy.
std::vector<float> psola_shift(std::span<const float> samples, std::uint32_t sample_rate,
                               float pitch_semitones, float formant_semitones);

// Time stretch by 2^(s/12) (synchronised overlap-add), then resampling back to the input's
// length. Works on any take, pitched or not.
std::vector<float> pitch_shift(std::span<const float> samples, float semitones);

// Linear interpolation to round(length · factor) samples (at least 1); empty for an empty input,
// a copy for a factor within 0.000001 of 1.
std::vector<float> resample(std::span<const float> samples, float factor);

// Pulls every voiced period toward the nearest semitone (of the scale, when given) by
// `strength` (0…1), gliding there with the retune time (ms) as time constant; resynthesised by
// PSOLA with the formants kept. A copy for takes shorter than 2048 samples, a rate of 0 or two
// marks or fewer.
std::vector<float> autotune(std::span<const float> samples, std::uint32_t sample_rate,
                            const std::optional<korin_core::Scale>& scale, float strength,
                            float retune_ms);

// Semitones from the frequency to the nearest note (of the scale, when given) after
// transposing by `transposition`; the transposition itself for a frequency of 0 or less.
float tune_correction_semitones(float f0_hz, float transposition,
                                const std::optional<korin_core::Scale>& scale);

}  // namespace korin_synth::voice
