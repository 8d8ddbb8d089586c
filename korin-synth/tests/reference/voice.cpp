// Pitch marks and autotune as first written: one lag and one offset at a time, on one thread.
// Kept for the tests only, as the reference the library's faster paths must match.
#include <algorithm>
#include <cmath>

#include "plat/num.hpp"
#include "reference.hpp"

namespace korin_synth::reference {

namespace {

using voice::PitchMarks;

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
  // The negated test also turns away a NaN energy, and leaving on an empty window keeps n - 1
  // below from wrapping.
  if (!(energy >= kSilence) || n == 0) return std::nullopt;
  const std::size_t upper = std::min(max_lag, n - 1);
  if (min_lag >= upper) return std::nullopt;
  std::optional<std::size_t> best;
  float best_value = 0.f;
  for (std::size_t lag = min_lag; lag < upper; ++lag) {
    // Dividing by the whole window's energy makes r fall as the overlap shrinks: a steady tone in
    // 1260 samples scores about 0.92 at lag 100 but 0.84 at lag 200, so the shorter of two
    // matching lags wins.
    const float r = dot(w.data(), w.data() + lag, n - lag) / energy;
    if (r > best_value) {
      best_value = r;
      best = lag;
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

// Reads one pitch from the middle of the take. At 44100 Hz the lags run from 44 to just below 630,
// and a best lag of 100 gives 441 Hz. Lags are whole samples, so the next lower pitch it can
// return is 44100 / 101, about 436.6 Hz.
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

// Looks up to max_lag samples to each side of centre and returns the period in samples. Near an
// end of the take the window is cut short, so at centre 0 only the right half is left.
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
  // The upper lag stays above min_lag even for a tiny take, so the search range is never reversed.
  const std::size_t max_lag = std::max(std::min<std::size_t>(n / 2, sample_rate / 70), min_lag + 1);
  const std::size_t block = std::max<std::size_t>(g, 128);

  std::vector<std::optional<float>> block_period;
  for (std::size_t start = 0; start < n; start += block) {
    block_period.push_back(local_period(samples, start, min_lag, max_lag));
  }
  const auto first = std::find_if(block_period.begin(), block_period.end(),
                                  [](const std::optional<float>& p) { return p.has_value(); });
  // A take with no samples has no blocks and leaves here too, before block_of subtracts 1 from
  // their count.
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
  // The period may be longer than a block, so the mark can lie in a later block than s and its
  // voicing is looked up anew.
  out.voiced.push_back(block_period[block_of(mark)].has_value());

  // Each next mark: one period on, moved to where the last period best continues.
  for (;;) {
    const std::size_t f = out.marks.back();
    // An unvoiced block leaves the last period in force, so marks go on at about the same spacing
    // through it, flagged as unvoiced.
    if (const auto& p = block_period[block_of(f)]) period = *p;
    const std::size_t step =
        std::max<std::size_t>(plat::num::saturating_round<std::size_t>(period), 2);
    const std::size_t j = f + step;
    if (j + step >= n) break;
    // A step of 100 tries offsets -25 to 25, so the next mark lies 75 to 125 samples on. The
    // smallest step, 2, has a reach of 1, which still moves forward.
    const auto reach = static_cast<std::ptrdiff_t>(std::max<std::size_t>(step / 4, 1));
    std::optional<std::size_t> best;
    float best_value = 0.f;
    for (std::ptrdiff_t o = -reach; o <= reach; ++o) {
      const std::size_t at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(j) + o);
      if (at + step >= n) continue;
      const float c = dot(samples.data() + f, samples.data() + at, step);
      if (!best || c > best_value) {
        best = at;
        best_value = c;
      }
    }
    mark = best.value_or(j);
    out.marks.push_back(mark);
    // The stored period is the one that led to this mark, taken from the previous mark's block or
    // carried over, while the voiced flag comes from the new mark's own block.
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
      // A period of 100 samples at 44100 Hz is about note 69.04, so with no scale and full
      // strength the correction is -0.04 semitone.
      correction = (target_note(m, scale) - m) * s;
    }
    if (tau <= 0.0001f) {
      if (pm.voiced[k]) held = correction;
    } else {
      // One-pole glide whose step is the mark's period.
      const float input = pm.voiced[k] ? correction : held;
      // On an unvoiced mark input equals held, so the correction stays put. With a 10 ms period
      // and retune_ms of 10, a voiced mark covers 1 - 1/e, about 63%, of the remaining distance.
      held += (input - held) * (1.f - std::exp(-(period / rate) / tau));
    }
    ratios.push_back(std::exp2(held / 12.f));
  }
  return psola_synth(samples, pm.marks, pm.periods, ratios, 1.f);
}

}  // namespace korin_synth::reference
