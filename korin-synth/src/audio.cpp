#include "korin_synth/audio.hpp"

#include <algorithm>
#include <cmath>

namespace korin_synth::audio {

AudioBuffer AudioBuffer::silence(std::uint32_t sample_rate, std::size_t n) {
  return {std::vector<float>(n, 0.f), sample_rate, 1};
}

AudioBuffer AudioBuffer::silence_with_channels(std::uint32_t sample_rate, std::size_t frames,
                                               std::uint16_t channels) {
  const std::uint16_t c = std::max<std::uint16_t>(channels, 1);
  return {std::vector<float>(frames * c, 0.f), sample_rate, c};
}

std::size_t AudioBuffer::frames() const {
  return samples.size() / std::max<std::size_t>(channels, 1);
}

float AudioBuffer::duration_seconds() const {
  if (sample_rate == 0 || channels == 0) return 0.f;
  return static_cast<float>(samples.size() / channels) / static_cast<float>(sample_rate);
}

float AudioBuffer::peak() const {
  float best = 0.f;
  // std::max(best, NaN) keeps best.
  for (float s : samples)
    best = std::max(best, std::fabs(s));
  return best;
}

void AudioBuffer::normalize_if_clipping() {
  const float p = peak();
  if (!(p > 1.f)) return;
  const float factor = 1.f / p;
  for (float& s : samples)
    s *= factor;
}

}  // namespace korin_synth::audio
