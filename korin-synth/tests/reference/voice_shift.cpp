// PSOLA and the resampling pitch shifter as first written. Kept for the tests only, as the
// reference the library's faster paths must match.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "plat/num.hpp"
#include "reference.hpp"

namespace korin_synth::reference {

namespace {

using voice::PitchMarks;

constexpr float kWeightFloor = 0.000001f;

// Symmetric window with zeros at both ends: length 5 gives 0, 0.5, 1, 0.5, 0. Length 1 is set
// apart because its denominator would be 0.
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

float dot(const float* a, const float* b, std::size_t n) {
  float sum = 0.f;
  for (std::size_t i = 0; i < n; ++i)
    sum += a[i] * b[i];
  return sum;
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
  // Adds the windowed frame at input a to output o and sums the window beside it, so the final
  // division restores the level where frames overlap. Frames are cut at the end of either list.
  auto add = [&](std::size_t a, std::size_t o) {
    for (std::size_t j = 0; j < kFrame && a + j < len && o + j < size; ++j) {
      out[o + j] += x[a + j] * w[j];
      weight[o + j] += w[j];
    }
  };
  add(0, 0);

  const float hop = static_cast<float>(kHop) / f;
  std::size_t a = plat::num::saturating_cast<std::size_t>(hop);
  // Ideal input position, kept apart from the a that the search moves, so those moves do not build
  // up into drift. With f = 2 the hop is 128 samples read for 256 laid, which doubles the length.
  float exact = hop;
  std::size_t o = kHop;
  std::size_t a0 = 0;
  std::size_t last = 0;  // output position of the last frame added
  if (size >= 1281 && a + kFrame < len) {
    for (;;) {
      if (a0 + 768 < len) {
        const std::size_t lo = a > 200 ? a - 200 : 0;
        const std::size_t hi = std::min(len - kFrame, a + 200);
        // What followed the previous frame in the input one output hop on; a new frame that
        // resembles it overlaps in phase.
        const float* previous = x.data() + a0 + kHop;
        std::optional<std::size_t> best;
        float best_value = 0.f;
        for (std::size_t p = lo; p <= hi; ++p) {
          const float c = dot(x.data() + p, previous, 512);
          if (!best || c > best_value) {
            best = p;
            best_value = c;
          }
        }
        if (best) a = *best;
      }
      add(a, o);
      last = o;
      exact += hop;
      // Another round needs a whole frame of input, and output room for the next hop plus a frame:
      // 256 + 1024 = 1280.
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
    // The window's zero at the first sample leaves no weight there, so that sample stays 0 instead
    // of being divided by 0.
    if (weight[i] > kWeightFloor) out[i] /= weight[i];
  }
  return out;
}

}  // namespace

// Walks output time t from the first mark to the last. At each stop it copies two periods around
// the nearest mark, lays them windowed at t, then moves on by period / ratio, so pitch changes
// while length does not. Marks must be in ascending order, as k only moves forward.
std::vector<float> psola_synth(std::span<const float> samples, std::span<const std::size_t> marks,
                               std::span<const float> periods, std::span<const float> ratios,
                               float formant_factor) {
  const std::size_t n = samples.size();
  const std::size_t count = std::min(marks.size(), periods.size());
  std::vector<float> out(n, 0.f);
  std::vector<float> weight(n, 0.f);
  const float e = std::clamp(formant_factor, 0.5f, 2.f);
  const bool moves_formants = std::abs(e - 1.f) > 0.001f;

  std::vector<float> grain;
  std::vector<float> window;
  // Synthesis time in double: a float stops advancing by small steps on long takes.
  double t = count > 0 ? static_cast<double>(marks[0]) : 1.0;
  // With no marks t starts past last, so the loop is skipped and the input comes back unchanged.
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
    if (moves_formants) grain = voice::resample(grain, 1.f / e);
    if (window.size() != grain.size()) hann(window, grain.size());
    const auto start =
        static_cast<std::int64_t>(std::llround(t)) - static_cast<std::int64_t>(grain.size() / 2);
    for (std::size_t j = 0; j < grain.size(); ++j) {
      const std::int64_t at = start + static_cast<std::int64_t>(j);
      if (at < 0 || at >= static_cast<std::int64_t>(n)) continue;
      out[static_cast<std::size_t>(at)] += grain[j] * window[j];
      weight[static_cast<std::size_t>(at)] += window[j];
    }
    const float ratio = k < ratios.size() ? ratios[k] : 1.f;
    // A period of 100 with ratio 2 steps 50 samples, an octave up. The period floor of 2 and the
    // ratio cap of 2 keep the step from falling below 1, so the loop cannot stall.
    t += static_cast<double>(period / std::clamp(ratio, 0.5f, 2.f));
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Places no grain reached, such as those well before the first mark, keep the input sample.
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
  // With two marks or fewer the take is shifted by resampling, which moves the formants along with
  // the pitch; q has no part in this.
  return pitch_shift(samples, p);
}

// Stretches the take by f at the same pitch, then resamples it by 1 / f, which brings the length
// back and moves the pitch: +12 semitones gives f = 2.
std::vector<float> pitch_shift(std::span<const float> samples, float semitones) {
  if (samples.empty() || std::abs(semitones) < 0.001f) return {samples.begin(), samples.end()};
  const float f = std::exp2(semitones / 12.f);
  std::vector<float> stretched;
  // Takes under 2048 samples skip the stretch, so resampling alone changes their duration and the
  // resize below cuts or pads them.
  if (samples.size() < 2048 || std::abs(f - 1.f) < 0.0001f) {
    stretched.assign(samples.begin(), samples.end());
  } else {
    stretched = stretch(samples, f);
  }
  std::vector<float> out = voice::resample(stretched, 1.f / f);
  out.resize(samples.size(), 0.f);
  return out;
}

}  // namespace korin_synth::reference
