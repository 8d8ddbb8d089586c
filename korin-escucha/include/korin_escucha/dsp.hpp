// Signal features of a mono clip, all in the time domain (one-pole filters, frame RMS, Goertzel
// filters, the YIN difference), with no spectral transform. Pure functions over borrowed
// samples; band_energies, chroma_audio and yin_pitch read non-finite samples as 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korin_escucha {

// One value per frame in each band; the three lists have the same length.
struct BandEnergies {
  std::vector<float> low;     // RMS below 150 Hz
  std::vector<float> mid;     // RMS of 150 to 2000 Hz
  std::vector<float> high;    // RMS above 4000 Hz
  float frame_seconds = 0.f;  // hop ÷ sample rate; 0 when the rate is 0

  bool operator==(const BandEnergies&) const = default;
};

// Positive RMS flux, one value per hop.
struct OnsetEnvelope {
  std::vector<float> values;
  float seconds_per_value = 0.f;  // hop ÷ sample rate; 0 when the rate is 0

  bool operator==(const OnsetEnvelope&) const = default;
};

// Index 0 = C … 11 = B.
using Chroma = std::array<float, 12>;

struct PitchEstimate {
  float frequency = 0.f;   // Hz
  float confidence = 0.f;  // 0..1

  bool operator==(const PitchEstimate&) const = default;
};

// Square root of the mean of the squares; 0 for no samples.
float rms(std::span<const float> samples);

// One-pole RC low-pass from y = 0, same length; a copy when the rate is 0 or the cutoff ≤ 0.
std::vector<float> low_pass(std::span<const float> samples, std::uint32_t sample_rate,
                            float cutoff_hz);

// Per whole hop (a trailing partial hop dropped; hop 0 read as 1): RMS of the three bands.
BandEnergies band_energies(std::span<const float> samples, std::uint32_t sample_rate,
                           std::size_t hop);

// Per whole hop, max(RMS of two hops from here − the previous frame's RMS, 0); the first value
// is the first frame's RMS. No values for a clip shorter than one hop.
OnsetEnvelope onset_envelope(std::span<const float> samples, std::uint32_t sample_rate,
                             std::size_t hop);

// Goertzel magnitudes of MIDI notes 36..84 folded into pitch classes, normalised to sum 1 when
// the sum exceeds 1e-9; twelve zeros for no samples or a rate of 0.
Chroma chroma_audio(std::span<const float> samples, std::uint32_t sample_rate);

// YIN over the whole slice with the difference cumulated from the shortest lag; the search
// takes the first lag below the threshold and walks down to the first local minimum (or the
// longest lag), else the smallest value when it is below 0.5; parabolic refinement between the
// ends. None for fewer than 4 samples, a rate of 0, lowest ≤ 0 or lowest ≥ highest, unvoiced.
std::optional<PitchEstimate> yin_pitch(std::span<const float> samples, std::uint32_t sample_rate,
                                       float lowest_hz, float highest_hz, float threshold);

}  // namespace korin_escucha
