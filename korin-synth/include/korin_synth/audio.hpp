// The one audio value of the engine: interleaved 32-bit samples with their rate and channel
// count. Renderers return it, the effects and the metronome change it in place, the export
// writes it to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korin_synth::audio {

// Work is bounded by two hours of audio: renders, count-ins and click runs stop there, so a
// wild tempo or note position read from a file cannot ask for terabytes.
inline constexpr std::uint64_t kMaxSeconds = 7200;

// Frames in two hours at the rate.
constexpr std::uint64_t max_frames(std::uint32_t sample_rate) {
  return kMaxSeconds * sample_rate;
}

struct AudioBuffer {
  // Frame after frame; nominally −1..1, anything is allowed until written or played.
  std::vector<float> samples;
  std::uint32_t sample_rate = 0;
  // Samples per frame. The constructors store at least 1; a hand-built 0 reads as 1 where a
  // frame size is needed.
  std::uint16_t channels = 1;

  // Mono, n zero samples.
  static AudioBuffer silence(std::uint32_t sample_rate, std::size_t n);
  // frames × max(channels, 1) zero samples.
  static AudioBuffer silence_with_channels(std::uint32_t sample_rate, std::size_t frames,
                                           std::uint16_t channels);

  // Whole frames; a trailing partial frame is not counted.
  std::size_t frames() const;
  // Whole frames ÷ rate; 0 when the rate or the channel count is 0.
  float duration_seconds() const;
  // Largest absolute sample, NaN skipped; 0 when empty.
  float peak() const;
  // When the peak exceeds 1, scales every sample by 1/peak; otherwise changes nothing.
  void normalize_if_clipping();

  bool operator==(const AudioBuffer&) const = default;
};

}  // namespace korin_synth::audio
