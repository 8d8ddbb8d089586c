#include "korin_synth/effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "plat/num.hpp"
#include "plat/par.hpp"

namespace korin_synth::effects {

namespace {

// clamp with NaN taken as the low bound.
float clamp_or_low(float x, float lo, float hi) {
  if (std::isnan(x)) return lo;
  return std::clamp(x, lo, hi);
}

constexpr std::array<std::size_t, 4> kCombLengths = {1116, 1277, 1422, 1557};
constexpr std::array<std::size_t, 2> kAllPassLengths = {556, 441};
// Frames a reverb filter takes at a time.
constexpr std::size_t kRun = 256;

// The four combs' CombFilter::process over n samples, side by side, and their sum × 0.25 into
// s. Runs stop where any line wraps, so the inner loop has no test.
void combs_run(std::array<CombFilter, 4>& combs, const float* x, float* s, std::size_t n) {
  std::array<float, 4> state;
  for (std::size_t c = 0; c < 4; ++c)
    state[c] = combs[c].state;
  for (std::size_t i = 0; i < n;) {
    std::size_t run = n - i;
    std::array<float*, 4> line;
    for (std::size_t c = 0; c < 4; ++c) {
      run = std::min(run, combs[c].buffer.size() - combs[c].index);
      line[c] = combs[c].buffer.data() + combs[c].index;
    }
    for (std::size_t j = 0; j < run; ++j) {
      float sum = 0.f;
      for (std::size_t c = 0; c < 4; ++c) {
        const float delayed = line[c][j];
        state[c] = delayed * (1.f - combs[c].damping) + state[c] * combs[c].damping;
        line[c][j] = state[c] * combs[c].feedback + x[i + j];
        sum += delayed;
      }
      s[i + j] = sum * 0.25f;
    }
    i += run;
    for (CombFilter& comb : combs) {
      comb.index += run;
      if (comb.index == comb.buffer.size()) comb.index = 0;
    }
  }
  for (std::size_t c = 0; c < 4; ++c)
    combs[c].state = state[c];
}

// AllPass::process over n samples in place.
void all_pass_run(AllPass& ap, float* s, std::size_t n) {
  const std::size_t length = ap.buffer.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t run = std::min(n - i, length - ap.index);
    float* line = ap.buffer.data() + ap.index;
    for (std::size_t j = 0; j < run; ++j) {
      const float delayed = line[j];
      line[j] = delayed * 0.5f + s[i + j];
      s[i + j] = delayed - s[i + j];
    }
    i += run;
    ap.index += run;
    if (ap.index == length) ap.index = 0;
  }
}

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

  // Channels do not meet: each runs through its own line on whichever core is free.
  plat::par::for_each_index(c, [&](std::size_t k) {
    std::vector<float> line(d, 0.f);
    std::size_t p = 0;
    for (std::size_t f = 0; f < frames; ++f) {
      float& sample = buffer.samples[f * c + k];
      const float x = sample;
      const float y = line[p];
      sample = (1.f - m) * x + m * y;
      line[p] = x + y * fb;
      if (++p == d) p = 0;
    }
  });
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
  // Each channel has its own filters: the channels run side by side on whichever core is free.
  // Within a channel each filter takes a run of frames at a time; every sample still goes
  // through the combs, their sum and the all-passes in the order above.
  plat::par::for_each_index(c, [&](std::size_t k) {
    std::array<CombFilter, 4> combs;
    std::array<AllPass, 2> all_passes;
    for (std::size_t i = 0; i < kCombLengths.size(); ++i)
      combs[i] = CombFilter::make(length(kCombLengths[i]), feedback, damping);
    for (std::size_t i = 0; i < kAllPassLengths.size(); ++i)
      all_passes[i] = AllPass::make(length(kAllPassLengths[i]));
    std::array<float, kRun> x, s;
    for (std::size_t f0 = 0; f0 < frames; f0 += kRun) {
      const std::size_t n = std::min(kRun, frames - f0);
      for (std::size_t i = 0; i < n; ++i)
        x[i] = buffer.samples[(f0 + i) * c + k];
      combs_run(combs, x.data(), s.data(), n);
      for (AllPass& ap : all_passes)
        all_pass_run(ap, s.data(), n);
      for (std::size_t i = 0; i < n; ++i)
        buffer.samples[(f0 + i) * c + k] = x[i] * (1.f - w) + s[i] * w;
    }
  });
}

void apply_master(audio::AudioBuffer& buffer, float seconds_per_beat,
                  const korin_core::Score& score) {
  if (score.master_delay) apply_master_delay(buffer, seconds_per_beat, *score.master_delay);
  if (score.master_reverb) apply_master_reverb(buffer, *score.master_reverb);
  buffer.normalize_if_clipping();
}

}  // namespace korin_synth::effects
