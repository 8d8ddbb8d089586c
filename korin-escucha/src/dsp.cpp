#include "korin_escucha/dsp.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "finite.hpp"
#include "korin_core/audio_math.hpp"
#include "plat/num.hpp"

namespace korin_escucha {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// RMS of a[i] − b[i] over [begin, end).
float rms_of_difference(std::span<const float> a, std::span<const float> b, std::size_t begin,
                        std::size_t end) {
  float sum = 0.f;
  for (std::size_t i = begin; i < end; ++i) {
    const float d = a[i] - b[i];
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<float>(end - begin));
}

float seconds_per_hop(std::size_t hop, std::uint32_t sample_rate) {
  if (sample_rate == 0) return 0.f;
  return static_cast<float>(hop) / static_cast<float>(sample_rate);
}

// The normalised difference d′ of YIN, computed lag by lag on demand: the threshold search
// usually stops long before the longest lag, and d′(τ) only needs d up to τ.
class Yin {
 public:
  Yin(std::span<const float> x, std::size_t tau_min, std::size_t tau_max)
      : x_(x), tau_min_(tau_min), tau_max_(tau_max) {}

  // d′ at lag tau_min + k; k must not pass tau_max.
  float at(std::size_t k) {
    while (dn_.size() <= k)
      extend();
    return dn_[k];
  }

  std::size_t count() const { return tau_max_ - tau_min_ + 1; }

 private:
  void extend() {
    const std::size_t k = dn_.size();
    const std::size_t tau = tau_min_ + k;
    const std::size_t n = x_.size();
    float d = 0.f;
    for (std::size_t i = 0; i + tau < n; ++i) {
      const float diff = x_[i] - x_[i + tau];
      d += diff * diff;
    }
    sum_ += d;
    dn_.push_back(sum_ > 0.f ? d * static_cast<float>(k + 1) / sum_ : 1.f);
  }

  std::span<const float> x_;
  std::size_t tau_min_;
  std::size_t tau_max_;
  float sum_ = 0.f;
  std::vector<float> dn_;
};

}  // namespace

float rms(std::span<const float> samples) {
  if (samples.empty()) return 0.f;
  float sum = 0.f;
  for (float x : samples)
    sum += x * x;
  return std::sqrt(sum / static_cast<float>(samples.size()));
}

std::vector<float> low_pass(std::span<const float> samples, std::uint32_t sample_rate,
                            float cutoff_hz) {
  if (sample_rate == 0 || cutoff_hz <= 0.f) return {samples.begin(), samples.end()};
  const float alpha = korin_core::lowpass_alpha(cutoff_hz, sample_rate);
  std::vector<float> out;
  out.reserve(samples.size());
  float y = 0.f;
  for (float x : samples) {
    y = y + alpha * (x - y);
    out.push_back(y);
  }
  return out;
}

BandEnergies band_energies(std::span<const float> input, std::uint32_t sample_rate,
                           std::size_t hop) {
  const detail::FiniteSamples finite(input);
  const std::span<const float> x = finite.view();
  hop = std::max<std::size_t>(hop, 1);
  BandEnergies out;
  out.frame_seconds = seconds_per_hop(hop, sample_rate);
  if (x.size() < hop) return out;

  const std::vector<float> l150 = low_pass(x, sample_rate, 150.f);
  const std::vector<float> l2000 = low_pass(x, sample_rate, 2000.f);
  const std::vector<float> l4000 = low_pass(x, sample_rate, 4000.f);
  const std::size_t frames = x.size() / hop;
  out.low.reserve(frames);
  out.mid.reserve(frames);
  out.high.reserve(frames);
  for (std::size_t k = 0; k < frames; ++k) {
    const std::size_t begin = k * hop;
    const std::size_t end = begin + hop;
    out.low.push_back(rms(std::span(l150).subspan(begin, hop)));
    out.mid.push_back(rms_of_difference(l2000, l150, begin, end));
    out.high.push_back(rms_of_difference(x, l4000, begin, end));
  }
  return out;
}

OnsetEnvelope onset_envelope(std::span<const float> samples, std::uint32_t sample_rate,
                             std::size_t hop) {
  hop = std::max<std::size_t>(hop, 1);
  OnsetEnvelope out;
  out.seconds_per_value = seconds_per_hop(hop, sample_rate);
  const std::size_t frames = samples.size() / hop;
  out.values.reserve(frames);
  float previous = 0.f;
  for (std::size_t k = 0; k < frames; ++k) {
    const std::size_t begin = k * hop;
    const std::size_t end = std::min(begin + 2 * hop, samples.size());
    const float r = rms(samples.subspan(begin, end - begin));
    // fmax: a NaN frame counts as no onset rather than poisoning the tempo search.
    out.values.push_back(std::fmax(r - previous, 0.f));
    previous = r;
  }
  return out;
}

Chroma chroma_audio(std::span<const float> input, std::uint32_t sample_rate) {
  Chroma bins{};
  if (input.empty() || sample_rate == 0) return bins;
  const detail::FiniteSamples finite(input);
  const std::span<const float> x = finite.view();
  const float n = static_cast<float>(x.size());
  const float rate = static_cast<float>(sample_rate);
  for (int m = 36; m <= 84; ++m) {
    const float f = 440.f * std::exp2(static_cast<float>(m - 69) / 12.f);
    const float c = 2.f * std::cos(kTwoPi * f / rate);
    float s1 = 0.f;
    float s2 = 0.f;
    for (float v : x) {
      const float s = v + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const float power = s1 * s1 + s2 * s2 - c * s1 * s2;
    bins[static_cast<std::size_t>(m % 12)] += std::sqrt(std::max(power, 0.f)) / n;
  }
  float sum = 0.f;
  for (float b : bins)
    sum += b;
  if (sum > 1e-9f)
    for (float& b : bins)
      b /= sum;
  return bins;
}

std::optional<PitchEstimate> yin_pitch(std::span<const float> input, std::uint32_t sample_rate,
                                       float lowest_hz, float highest_hz, float threshold) {
  if (input.size() < 4 || sample_rate == 0 || lowest_hz <= 0.f || !(lowest_hz < highest_hz))
    return std::nullopt;
  const detail::FiniteSamples finite(input);
  const std::span<const float> x = finite.view();
  const float rate = static_cast<float>(sample_rate);
  const std::size_t tau_min = std::max<std::size_t>(
      plat::num::saturating_cast<std::size_t>(std::floor(rate / highest_hz)), 2);
  const std::size_t tau_max =
      std::min(x.size() / 2, plat::num::saturating_cast<std::size_t>(std::ceil(rate / lowest_hz)));
  if (tau_max <= tau_min) return std::nullopt;

  Yin yin(x, tau_min, tau_max);
  const std::size_t last = yin.count() - 1;
  std::optional<std::size_t> k;
  for (std::size_t i = 0; i <= last; ++i) {
    if (yin.at(i) < threshold) {
      k = i;
      break;
    }
  }
  if (k) {
    while (*k < last && yin.at(*k + 1) < yin.at(*k))
      ++*k;
  } else {
    std::size_t best = 0;
    for (std::size_t i = 1; i <= last; ++i)
      if (yin.at(i) < yin.at(best)) best = i;
    // Written as "not below 0.5" so a d′ that overflowed to NaN is unvoiced too.
    if (!(yin.at(best) < 0.5f)) return std::nullopt;
    k = best;
  }

  const float b = yin.at(*k);
  float tau = static_cast<float>(tau_min + *k);
  if (*k > 0 && *k < last) {
    const float a = yin.at(*k - 1);
    const float c = yin.at(*k + 1);
    const float den = 2.f * (2.f * b - a - c);
    if (std::fabs(den) > 1e-9f) tau = tau + (c - a) / den;
  }
  return PitchEstimate{rate / tau, std::clamp(1.f - b, 0.f, 1.f)};
}

}  // namespace korin_escucha
