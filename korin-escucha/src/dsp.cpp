#include "korin_escucha/dsp.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "finite.hpp"
#include "korin_core/audio_math.hpp"
#include "plat/num.hpp"
#include "plat/num/lag_sums.hpp"
#include "plat/par.hpp"

namespace korin_escucha {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

float seconds_per_hop(std::size_t hop, std::uint32_t sample_rate) {
  if (sample_rate == 0) return 0.f;
  return static_cast<float>(hop) / static_cast<float>(sample_rate);
}

// The normalised difference d′ of YIN, computed on demand: the threshold search usually stops
// long before the longest lag, and d′(τ) only needs d up to τ. The differences come 32 lags to a
// pass over the window, each summed in the order of the definition.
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
  static constexpr std::size_t kLagsPerPass = 32;

  void extend() {
    const std::size_t k0 = dn_.size();
    std::array<float, kLagsPerPass> d;
    const std::size_t lags = std::min(kLagsPerPass, count() - k0);
    plat::num::lagged_square_differences(x_, tau_min_ + k0, std::span(d).first(lags));
    for (std::size_t j = 0; j < lags; ++j) {
      sum_ += d[j];
      dn_.push_back(sum_ > 0.f ? d[j] * static_cast<float>(k0 + j + 1) / sum_ : 1.f);
    }
  }

  std::span<const float> x_;
  std::size_t tau_min_;
  std::size_t tau_max_;
  float sum_ = 0.f;
  std::vector<float> dn_;
};

// Frames of `frames_per_piece` go to one thread at a time: a frame alone is too little work.
template <class Frame>
void each_frame(std::size_t frames, std::size_t frames_per_piece, Frame&& frame) {
  const std::size_t pieces = (frames + frames_per_piece - 1) / frames_per_piece;
  plat::par::for_each_index(pieces, [&](std::size_t piece) {
    const std::size_t end = std::min(frames, (piece + 1) * frames_per_piece);
    for (std::size_t k = piece * frames_per_piece; k < end; ++k)
      frame(k);
  });
}

// The 49 Goertzel filters of chroma_audio (MIDI 36 to 84) run side by side, four to a vector
// register, in one pass over the samples; each keeps its own recurrence, term by term.
typedef float V4 __attribute__((vector_size(16)));
constexpr int kLowestNote = 36;
constexpr std::size_t kNotes = 49;
constexpr std::size_t kNoteVectors = (kNotes + 3) / 4;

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

  // The three low-passes of low_pass run in one pass and are measured frame by frame as they go,
  // so no filtered copy of the clip is kept. Without a rate low_pass changes nothing.
  const bool filtering = sample_rate != 0;
  const float a150 = filtering ? korin_core::lowpass_alpha(150.f, sample_rate) : 0.f;
  const float a2000 = filtering ? korin_core::lowpass_alpha(2000.f, sample_rate) : 0.f;
  const float a4000 = filtering ? korin_core::lowpass_alpha(4000.f, sample_rate) : 0.f;
  float y150 = 0.f, y2000 = 0.f, y4000 = 0.f;
  const std::size_t frames = x.size() / hop;
  out.low.resize(frames);
  out.mid.resize(frames);
  out.high.resize(frames);
  const float n = static_cast<float>(hop);
  for (std::size_t k = 0; k < frames; ++k) {
    float low = 0.f, mid = 0.f, high = 0.f;
    for (std::size_t i = k * hop; i < (k + 1) * hop; ++i) {
      const float v = x[i];
      if (filtering) {
        y150 = y150 + a150 * (v - y150);
        y2000 = y2000 + a2000 * (v - y2000);
        y4000 = y4000 + a4000 * (v - y4000);
      } else {
        y150 = y2000 = y4000 = v;
      }
      const float m = y2000 - y150;
      const float h = v - y4000;
      low += y150 * y150;
      mid += m * m;
      high += h * h;
    }
    out.low[k] = std::sqrt(low / n);
    out.mid[k] = std::sqrt(mid / n);
    out.high[k] = std::sqrt(high / n);
  }
  return out;
}

OnsetEnvelope onset_envelope(std::span<const float> samples, std::uint32_t sample_rate,
                             std::size_t hop) {
  hop = std::max<std::size_t>(hop, 1);
  OnsetEnvelope out;
  out.seconds_per_value = seconds_per_hop(hop, sample_rate);
  const std::size_t frames = samples.size() / hop;
  // Each frame's RMS alone, on every core; then the flux in order.
  std::vector<float> level(frames);
  each_frame(frames, std::max<std::size_t>(65536 / hop, 1), [&](std::size_t k) {
    const std::size_t begin = k * hop;
    const std::size_t end = std::min(begin + 2 * hop, samples.size());
    level[k] = rms(samples.subspan(begin, end - begin));
  });
  out.values.resize(frames);
  float previous = 0.f;
  for (std::size_t k = 0; k < frames; ++k) {
    // fmax: a NaN frame counts as no onset rather than poisoning the tempo search.
    out.values[k] = std::fmax(level[k] - previous, 0.f);
    previous = level[k];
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
  // Lanes past the 49th filter run with c = 0 and are never read.
  V4 c[kNoteVectors] = {};
  for (std::size_t j = 0; j < kNotes; ++j) {
    const int m = kLowestNote + static_cast<int>(j);
    const float f = 440.f * std::exp2(static_cast<float>(m - 69) / 12.f);
    c[j / 4][j % 4] = 2.f * std::cos(kTwoPi * f / rate);
  }
  V4 s1[kNoteVectors] = {};
  V4 s2[kNoteVectors] = {};
  for (float v : x) {
    const V4 vv = {v, v, v, v};
    for (std::size_t q = 0; q < kNoteVectors; ++q) {
      const V4 s = vv + c[q] * s1[q] - s2[q];
      s2[q] = s1[q];
      s1[q] = s;
    }
  }
  for (std::size_t j = 0; j < kNotes; ++j) {
    const float cj = c[j / 4][j % 4];
    const float a = s1[j / 4][j % 4];
    const float b = s2[j / 4][j % 4];
    const float power = a * a + b * b - cj * a * b;
    bins[(kLowestNote + j) % 12] += std::sqrt(std::max(power, 0.f)) / n;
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
