/*
 * Builds silent interleaved buffers, reports their length and turns down those that would clip.
 * Measuring and scaling cut the samples into the same pieces and share them out in parallel, each
 * index writing only its own slot or piece. Normalising has to measure first, because its single
 * factor comes from the largest magnitude in the whole buffer.
 */
#include "korin_synth/audio.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "plat/par.hpp"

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
  // Integer division drops an incomplete last frame, and a channel count of 0 is read as 1.
  return samples.size() / std::max<std::size_t>(channels, 1);
}

float AudioBuffer::duration_seconds() const {
  if (sample_rate == 0 || channels == 0) return 0.f;
  return static_cast<float>(samples.size() / channels) / static_cast<float>(sample_rate);
}

namespace {

// Long buffers are measured and scaled in pieces on every core; a largest value does not depend
// on the order it is looked for in.
constexpr std::size_t kPieceSamples = 1 << 16;

std::size_t pieces(std::size_t n) {
  // Rounds up so that a short tail gets its own piece: 65536 samples give 1, 65537 give 2, and an
  // empty buffer gives 0.
  return (n + kPieceSamples - 1) / kPieceSamples;
}

template <class T>
std::span<T> piece(std::span<T> samples, std::size_t i) {
  const std::size_t first = i * kPieceSamples;
  return samples.subspan(first, std::min(kPieceSamples, samples.size() - first));
}

}  // namespace

float AudioBuffer::peak() const {
  std::vector<float> best(pieces(samples.size()), 0.f);
  plat::par::for_each_index(best.size(), [&](std::size_t i) {
    // std::max(best, NaN) keeps best.
    for (float s : piece(std::span<const float>(samples), i))
      best[i] = std::max(best[i], std::fabs(s));
  });
  float p = 0.f;
  for (float b : best)
    p = std::max(p, b);
  return p;
}

void AudioBuffer::normalize_if_clipping() {
  const float p = peak();
  // Quieter buffers keep their level: a peak of 0.5 changes nothing, a peak of 2 halves the
  // samples.
  if (!(p > 1.f)) return;
  const float factor = 1.f / p;
  plat::par::for_each_index(pieces(samples.size()), [&](std::size_t i) {
    for (float& s : piece(std::span<float>(samples), i))
      s *= factor;
  });
}

}  // namespace korin_synth::audio
