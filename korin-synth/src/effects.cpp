#include "korin_synth/effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "plat/num.hpp"

namespace korin_synth::effects {

namespace {

// clamp with NaN taken as the low bound.
float clamp_or_low(float x, float lo, float hi) {
  if (std::isnan(x)) return lo;
  return std::clamp(x, lo, hi);
}

constexpr std::array<std::size_t, 4> kCombLengths = {1116, 1277, 1422, 1557};
constexpr std::array<std::size_t, 2> kAllPassLengths = {556, 441};

}  // namespace

CombFilter CombFilter::make(std::size_t length, float feedback, float damping) {
  return {std::vector<float>(length, 0.f), 0, feedback, damping, 0.f};
}

float CombFilter::process(float x) {
  const float y = buffer[index];
  state = y * (1.f - damping) + state * damping;
  buffer[index] = state * feedback + x;
  if (++index == buffer.size()) index = 0;
  return y;
}

AllPass AllPass::make(std::size_t length) {
  return {std::vector<float>(length, 0.f), 0};
}

float AllPass::process(float s) {
  const float y = buffer[index];
  buffer[index] = y * 0.5f + s;
  if (++index == buffer.size()) index = 0;
  return y - s;
}

std::size_t scaled_delay(std::size_t length_at_44k1, std::uint32_t sample_rate) {
  const float scaled =
      static_cast<float>(length_at_44k1) * static_cast<float>(sample_rate) / 44100.f;
  return std::max<std::size_t>(plat::num::saturating_round<std::size_t>(scaled), 1);
}

void apply_master_delay(audio::AudioBuffer& buffer, float seconds_per_beat,
                        const korin_core::DelayParams& params) {
  const float frames_f =
      static_cast<float>(buffer.sample_rate) * seconds_per_beat * params.time_beats;
  std::size_t d = plat::num::saturating_round<std::size_t>(frames_f);
  if (d == 0 || !(params.mix > 0.f)) return;
  const float m = std::min(params.mix, 1.f);
  const float fb = clamp_or_low(params.feedback, 0.f, 0.95f);
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  if (buffer.samples.size() < c) return;
  const std::size_t frames = buffer.samples.size() / c;
  // A line longer than the buffer is never read back: cutting it changes no output.
  d = std::min(d, frames);

  std::vector<float> lines(d * c, 0.f);
  std::size_t p = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = buffer.samples.data() + f * c;
    for (std::size_t k = 0; k < c; ++k) {
      float& slot = lines[k * d + p];
      const float x = frame[k];
      const float y = slot;
      frame[k] = (1.f - m) * x + m * y;
      slot = x + y * fb;
    }
    if (++p == d) p = 0;
  }
}

void apply_master_reverb(audio::AudioBuffer& buffer, const korin_core::ReverbParams& params) {
  if (!(params.mix > 0.f)) return;
  const float w = std::min(params.mix, 1.f);
  const float feedback =
      params.room_size > 1.f ? 0.98f : 0.7f + 0.28f * std::max(0.f, params.room_size);
  const float damping = clamp_or_low(params.damping, 0.f, 1.f);
  const std::size_t c = std::max<std::size_t>(buffer.channels, 1);
  if (buffer.samples.size() < c) return;
  const std::size_t frames = buffer.samples.size() / c;

  // Lines longer than the buffer are never read back: cutting them changes no output.
  const auto length = [&](std::size_t at_44k1) {
    return std::min(scaled_delay(at_44k1, buffer.sample_rate), frames);
  };
  struct Channel {
    std::array<CombFilter, 4> combs;
    std::array<AllPass, 2> all_passes;
  };
  std::vector<Channel> channels;
  channels.reserve(c);
  for (std::size_t k = 0; k < c; ++k) {
    Channel ch;
    for (std::size_t i = 0; i < kCombLengths.size(); ++i)
      ch.combs[i] = CombFilter::make(length(kCombLengths[i]), feedback, damping);
    for (std::size_t i = 0; i < kAllPassLengths.size(); ++i)
      ch.all_passes[i] = AllPass::make(length(kAllPassLengths[i]));
    channels.push_back(std::move(ch));
  }

  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = buffer.samples.data() + f * c;
    for (std::size_t k = 0; k < c; ++k) {
      Channel& ch = channels[k];
      const float x = frame[k];
      float sum = 0.f;
      for (CombFilter& comb : ch.combs)
        sum += comb.process(x);
      float s = sum * 0.25f;
      for (AllPass& ap : ch.all_passes)
        s = ap.process(s);
      frame[k] = x * (1.f - w) + s * w;
    }
  }
}

void apply_master(audio::AudioBuffer& buffer, float seconds_per_beat,
                  const korin_core::Score& score) {
  if (score.master_delay) apply_master_delay(buffer, seconds_per_beat, *score.master_delay);
  if (score.master_reverb) apply_master_reverb(buffer, *score.master_reverb);
  buffer.normalize_if_clipping();
}

}  // namespace korin_synth::effects
