// Pitch and formant shifting: PSOLA on pitch marks, and a synchronised overlap-add time stretch
// followed by resampling for takes without marks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "korin_synth/voice.hpp"
#include "plat/num.hpp"
#include "plat/num/lag_sums.hpp"
#include "plat/sys/memory.hpp"

namespace korin_synth::voice {

namespace {

constexpr float kWeightFloor = 0.000001f;

void hann(std::vector<float>& w, std::size_t length) {
  w.resize(length);
  if (length == 1) {
    w[0] = 1.f;
    return;
  }
  const float denom = static_cast<float>(length - 1);
  for (std::size_t j = 0; j < length; ++j) {
    w[j] = 0.5f - 0.5f * std::cos(2.f * std::numbers::pi_v<float> * static_cast<float>(j) / denom);
  }
}

// Synchronised overlap-add: 1024-sample Hann frames taken every 256/f input samples (each moved
// by up to 200 samples to where it best continues the previous frame) and laid every 256.
std::vector<float> stretch(std::span<const float> x, float f) {
  constexpr std::size_t kFrame = 1024;
  constexpr std::size_t kHop = 256;
  const std::size_t len = x.size();
  const std::size_t size =
      plat::num::saturating_cast<std::size_t>(static_cast<float>(len) * f) + kFrame;
  std::vector<float> out(size, 0.f);
  std::vector<float> weight(size, 0.f);
  std::vector<float> w;
  hann(w, kFrame);
  auto add = [&](std::size_t a, std::size_t o) {
    for (std::size_t j = 0; j < kFrame && a + j < len && o + j < size; ++j) {
      out[o + j] += x[a + j] * w[j];
      weight[o + j] += w[j];
    }
  };
  add(0, 0);

  const float hop = static_cast<float>(kHop) / f;
  std::size_t a = plat::num::saturating_cast<std::size_t>(hop);
  float exact = hop;
  std::size_t o = kHop;
  std::size_t a0 = 0;
  std::size_t last = 0;  // output position of the last frame added
  std::vector<float> correlation;
  if (size >= 1281 && a + kFrame < len) {
    for (;;) {
      if (a0 + 768 < len) {
        const std::size_t lo = a > 200 ? a - 200 : 0;
        const std::size_t hi = std::min(len - kFrame, a + 200);
        if (lo <= hi) {
          // Every placement at once, each sum in order; the first largest wins.
          correlation.resize(hi - lo + 1);
          plat::num::sliding_products(x.subspan(a0 + kHop, 512), x.subspan(lo), correlation);
          a = lo +
              static_cast<std::size_t>(std::ranges::max_element(correlation) - correlation.begin());
        }
      }
      add(a, o);
      last = o;
      exact += hop;
      if (plat::num::saturating_cast<std::size_t>(exact) + kFrame >= len || o + 1280 >= size) {
        break;
      }
      a0 = a;
      a = plat::num::saturating_cast<std::size_t>(exact);
      o += kHop;
    }
  }
  const std::size_t used = std::min(last + 1280, size);
  out.resize(used);
  for (std::size_t i = 0; i < used; ++i) {
    if (weight[i] > kWeightFloor) out[i] /= weight[i];
  }
  return out;
}

}  // namespace

std::vector<float> resample(std::span<const float> samples, float factor) {
  if (samples.empty()) return {};
  if (std::abs(factor - 1.f) < 0.000001f) return {samples.begin(), samples.end()};
  const std::size_t len = samples.size();
  const std::size_t n =
      std::max<std::size_t>(plat::num::saturating_round<std::size_t>(static_cast<double>(len) *
                                                                     static_cast<double>(factor)),
                            1);
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = static_cast<double>(i) / static_cast<double>(factor);
    const auto i0 = plat::num::saturating_cast<std::size_t>(std::floor(pos));
    const auto frac = static_cast<float>(pos - std::floor(pos));
    const float a = i0 < len ? samples[i0] : 0.f;
    const float b = i0 + 1 < len ? samples[i0 + 1] : a;
    out[i] = a + (b - a) * frac;
  }
  return out;
}

std::vector<float> psola_synth(std::span<const float> samples, std::span<const std::size_t> marks,
                               std::span<const float> periods, std::span<const float> ratios,
                               float formant_factor) {
  const std::size_t n = samples.size();
  const std::size_t count = std::min(marks.size(), periods.size());
  std::vector<float> out = plat::sys::zeroed_floats(n);
  std::vector<float> weight = plat::sys::zeroed_floats(n);
  const float e = std::clamp(formant_factor, 0.5f, 2.f);
  const bool moves_formants = std::abs(e - 1.f) > 0.001f;

  std::vector<float> grain;
  // Grain lengths follow the period, so the same few windows come back again and again.
  std::map<std::size_t, std::vector<float>> windows;
  // Synthesis time in double: a float stops advancing by small steps on long takes.
  double t = count > 0 ? static_cast<double>(marks[0]) : 1.0;
  const double last = count > 0 ? static_cast<double>(marks[count - 1]) : 0.0;
  std::size_t k = 0;
  while (t <= last) {
    auto distance = [&](std::size_t i) { return std::abs(static_cast<double>(marks[i]) - t); };
    while (k + 1 < count && distance(k + 1) < distance(k))
      ++k;
    // NaN periods read as the smallest one.
    const float period = periods[k] > 2.f ? periods[k] : 2.f;
    // A grain never needs to be wider than the take.
    const std::size_t d = std::min(plat::num::saturating_round<std::size_t>(period), n);
    const std::size_t m = marks[k];
    grain.assign(2 * d + 1, 0.f);
    for (std::size_t j = 0; j < grain.size(); ++j) {
      const std::size_t at = m + j;  // index + d
      if (at >= d && at - d < n) grain[j] = samples[at - d];
    }
    if (moves_formants) grain = resample(grain, 1.f / e);
    std::vector<float>& window = windows[grain.size()];
    if (window.empty()) hann(window, grain.size());
    const auto start =
        static_cast<std::int64_t>(std::llround(t)) - static_cast<std::int64_t>(grain.size() / 2);
    for (std::size_t j = 0; j < grain.size(); ++j) {
      const std::int64_t at = start + static_cast<std::int64_t>(j);
      if (at < 0 || at >= static_cast<std::int64_t>(n)) continue;
      out[static_cast<std::size_t>(at)] += grain[j] * window[j];
      weight[static_cast<std::size_t>(at)] += window[j];
    }
    const float ratio = k < ratios.size() ? ratios[k] : 1.f;
    t += static_cast<double>(period / std::clamp(ratio, 0.5f, 2.f));
  }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = weight[i] > kWeightFloor ? out[i] / weight[i] : samples[i];
  }
  return out;
}

std::vector<float> psola_shift(std::span<const float> samples, std::uint32_t sample_rate,
                               float pitch_semitones, float formant_semitones) {
  // One octave either way, as PSOLA's own ratio limit; the fallback would otherwise stretch
  // the take by 2^(p/12), unbounded for a shift read from a file.
  const float p = std::clamp(pitch_semitones, -12.f, 12.f);
  const float q = std::clamp(formant_semitones, -12.f, 12.f);
  if (samples.size() < 2048 || sample_rate == 0 || (std::abs(p) < 0.001f && std::abs(q) < 0.001f)) {
    return {samples.begin(), samples.end()};
  }
  const PitchMarks pm = pitch_marks(samples, sample_rate);
  if (pm.marks.size() > 2) {
    const std::vector<float> ratios(pm.marks.size(), std::exp2(p / 12.f));
    return psola_synth(samples, pm.marks, pm.periods, ratios, std::exp2(q / 12.f));
  }
  return pitch_shift(samples, p);
}

std::vector<float> pitch_shift(std::span<const float> samples, float semitones) {
  if (samples.empty() || std::abs(semitones) < 0.001f) return {samples.begin(), samples.end()};
  const float f = std::exp2(semitones / 12.f);
  std::vector<float> stretched;
  if (samples.size() < 2048 || std::abs(f - 1.f) < 0.0001f) {
    stretched.assign(samples.begin(), samples.end());
  } else {
    stretched = stretch(samples, f);
  }
  std::vector<float> out = resample(stretched, 1.f / f);
  out.resize(samples.size(), 0.f);
  return out;
}

}  // namespace korin_synth::voice
