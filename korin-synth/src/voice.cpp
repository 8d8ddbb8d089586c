// Pitch detection, pitch marks and autotune. Autocorrelation is computed directly: windows are
// bounded by the lag range, so each estimate costs at most 2 · rate/70 samples per lag. The lags
// of a window share passes over it (plat/num/lag_sums.hpp) and the blocks of a take are analysed
// on every core; each sum keeps the order of its definition, so nothing depends on either.
#include "korin_synth/voice.hpp"

#include <algorithm>
#include <cmath>

#include "plat/num.hpp"
#include "plat/num/lag_sums.hpp"
#include "plat/par.hpp"

namespace korin_synth::voice {

namespace {

constexpr float kSilence = 0.000001f;
constexpr float kMinCorrelation = 0.3f;

float dot(const float* a, const float* b, std::size_t n) {
  float sum = 0.f;
  for (std::size_t i = 0; i < n; ++i)
    sum += a[i] * b[i];
  return sum;
}

// The lag in [min_lag, min(max_lag, n − 1)) with the largest normalised autocorrelation (the
// first of equals), when it reaches 0.3.
std::optional<std::size_t> best_lag(std::span<const float> w, std::size_t min_lag,
                                    std::size_t max_lag) {
  const std::size_t n = w.size();
  const float energy = dot(w.data(), w.data(), n);
  if (!(energy >= kSilence) || n == 0) return std::nullopt;
  const std::size_t upper = std::min(max_lag, n - 1);
  if (min_lag >= upper) return std::nullopt;
  std::vector<float> r(upper - min_lag);
  plat::num::lagged_products(w, min_lag, r);
  std::optional<std::size_t> best;
  float best_value = 0.f;
  for (std::size_t j = 0; j < r.size(); ++j) {
    const float value = r[j] / energy;
    if (value > best_value) {
      best_value = value;
      best = min_lag + j;
    }
  }
  if (!best || best_value < kMinCorrelation) return std::nullopt;
  return best;
}

float midi_of(float hz) {
  return 12.f * std::log2(hz / 440.f) + 69.f;
}

// nearest(m), or with a scale its nearest scale tone within 0..127.
float target_note(float m, const std::optional<korin_core::Scale>& scale) {
  const float nearest = std::round(m);
  if (!scale) return nearest;
  const auto clamped = plat::num::saturating_cast<std::uint8_t>(std::clamp(nearest, 0.f, 127.f));
  return static_cast<float>(scale->nearest_in_scale(korin_core::Pitch{clamped}).number);
}

}  // namespace

std::optional<float> detect_pitch_hz(std::span<const float> samples, std::uint32_t sample_rate) {
  if (sample_rate == 0) return std::nullopt;
  const std::size_t max_lag = sample_rate / 70;
  const std::size_t min_lag = std::max<std::size_t>(sample_rate / 1000, 1);
  if (samples.size() < 2 * min_lag || max_lag <= min_lag) return std::nullopt;
  const std::size_t n = std::min(2 * max_lag, samples.size());
  const auto lag = best_lag(samples.subspan((samples.size() - n) / 2, n), min_lag, max_lag);
  if (!lag) return std::nullopt;
  return static_cast<float>(sample_rate) / static_cast<float>(*lag);
}

std::optional<float> local_period(std::span<const float> samples, std::size_t centre,
                                  std::size_t min_lag, std::size_t max_lag) {
  const std::size_t begin = centre > max_lag ? centre - max_lag : 0;
  const std::size_t end = std::min(centre + std::min(max_lag, samples.size()), samples.size());
  if (begin >= end || end - begin < 2 * min_lag) return std::nullopt;
  const auto lag = best_lag(samples.subspan(begin, end - begin), min_lag, max_lag);
  if (!lag) return std::nullopt;
  return static_cast<float>(*lag);
}

PitchMarks pitch_marks(std::span<const float> samples, std::uint32_t sample_rate) {
  const std::size_t n = samples.size();
  const std::size_t g = sample_rate / 1000;
  const std::size_t min_lag = std::max<std::size_t>(g, 2);
  const std::size_t max_lag = std::max(std::min<std::size_t>(n / 2, sample_rate / 70), min_lag + 1);
  const std::size_t block = std::max<std::size_t>(g, 128);

  // Blocks are analysed apart from each other, a few at a time on each core.
  std::vector<std::optional<float>> block_period((n + block - 1) / block);
  constexpr std::size_t kBlocksPerPiece = 8;
  plat::par::for_each_index(
      (block_period.size() + kBlocksPerPiece - 1) / kBlocksPerPiece, [&](std::size_t piece) {
        const std::size_t end = std::min(block_period.size(), (piece + 1) * kBlocksPerPiece);
        for (std::size_t b = piece * kBlocksPerPiece; b < end; ++b)
          block_period[b] = local_period(samples, b * block, min_lag, max_lag);
      });
  const auto first = std::find_if(block_period.begin(), block_period.end(),
                                  [](const std::optional<float>& p) { return p.has_value(); });
  if (first == block_period.end()) return {};
  auto block_of = [&](std::size_t i) { return std::min(i / block, block_period.size() - 1); };

  PitchMarks out;
  // First mark: the loudest sample of the first period of the first voiced block.
  float period = **first;
  const std::size_t s = static_cast<std::size_t>(first - block_period.begin()) * block;
  const std::size_t s_end = std::min(n, s + plat::num::saturating_cast<std::size_t>(period));
  std::size_t mark = s;
  for (std::size_t i = s + 1; i < s_end; ++i) {
    if (std::abs(samples[i]) > std::abs(samples[mark])) mark = i;
  }
  out.marks.push_back(mark);
  out.periods.push_back(period);
  out.voiced.push_back(block_period[block_of(mark)].has_value());

  // Each next mark: one period on, moved to where the last period best continues.
  std::vector<float> correlation;
  for (;;) {
    const std::size_t f = out.marks.back();
    if (const auto& p = block_period[block_of(f)]) period = *p;
    const std::size_t step =
        std::max<std::size_t>(plat::num::saturating_round<std::size_t>(period), 2);
    const std::size_t j = f + step;
    if (j + step >= n) break;
    // Offsets −reach … +reach, as far as a whole period still fits before the end; j − reach
    // is never before f, as reach ≤ step/4.
    const std::size_t reach = std::max<std::size_t>(step / 4, 1);
    const std::size_t lo = j - reach;
    const std::size_t hi = std::min(j + reach + 1, n - step);  // past the last usable place
    mark = j;
    if (lo < hi) {
      correlation.resize(hi - lo);
      plat::num::sliding_products(samples.subspan(f, step), samples.subspan(lo), correlation);
      // The first largest wins.
      mark = lo +
             static_cast<std::size_t>(std::ranges::max_element(correlation) - correlation.begin());
    }
    out.marks.push_back(mark);
    out.periods.push_back(period);
    out.voiced.push_back(block_period[block_of(mark)].has_value());
  }
  return out;
}

std::vector<float> autotune(std::span<const float> samples, std::uint32_t sample_rate,
                            const std::optional<korin_core::Scale>& scale, float strength,
                            float retune_ms) {
  const std::vector<float> copy(samples.begin(), samples.end());
  if (samples.size() < 2048 || sample_rate == 0) return copy;
  const PitchMarks pm = pitch_marks(samples, sample_rate);
  if (pm.marks.size() <= 2) return copy;

  const float s = std::clamp(strength, 0.f, 1.f);
  const float rate = static_cast<float>(sample_rate);
  const float tau = retune_ms / 1000.f;
  std::vector<float> ratios;
  ratios.reserve(pm.marks.size());
  float held = 0.f;
  for (std::size_t k = 0; k < pm.marks.size(); ++k) {
    const float period = pm.periods[k];
    float correction = 0.f;
    if (pm.voiced[k] && period > 0.f) {
      const float m = midi_of(rate / period);
      correction = (target_note(m, scale) - m) * s;
    }
    if (tau <= 0.0001f) {
      if (pm.voiced[k]) held = correction;
    } else {
      // One-pole glide whose step is the mark's period.
      const float input = pm.voiced[k] ? correction : held;
      held += (input - held) * (1.f - std::exp(-(period / rate) / tau));
    }
    ratios.push_back(std::exp2(held / 12.f));
  }
  return psola_synth(samples, pm.marks, pm.periods, ratios, 1.f);
}

float tune_correction_semitones(float f0_hz, float transposition,
                                const std::optional<korin_core::Scale>& scale) {
  if (f0_hz <= 0.f) return transposition;
  const float m = midi_of(f0_hz);
  return target_note(m + transposition, scale) - m;
}

}  // namespace korin_synth::voice
