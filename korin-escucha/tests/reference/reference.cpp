/*
 * Derives tempo, chords, a drum loop and sung notes from audio with plain scalar loops.
 * deducir_audio cleans the samples, infers a tempo from the onset envelope, and passes that tempo
 * to the chord and rhythm passes, so an error in it moves both. Chords take one chroma per window;
 * rhythm goes from band energies through their rises to a step grid, then folds the grid to its
 * period. tararear_a_notas stands apart: it takes its tempo from the caller and estimates a pitch
 * for each overlapping window.
 */
#include "reference.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "../../src/bounds.hpp"
#include "../../src/finite.hpp"
#include "korin_core/audio_math.hpp"
#include "korin_escucha/chords.hpp"
#include "korin_escucha/groove.hpp"
#include "korin_escucha/tempo.hpp"
#include "plat/num.hpp"

namespace korin_escucha::reference {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// One-pole filter: each output moves the fraction alpha from the last output towards the input.
// With alpha 0.5, a constant input of 1 gives 0.5, 0.75, 0.875. Without a rate or a positive
// cutoff the input is copied unchanged.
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

// Needs end > begin, as it divides by their difference, and both spans must reach end. Subtracting
// sample by sample before squaring leaves the energy of what one filter passes and the other does
// not.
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

// Normalised difference for lags tau_min to tau_max, computed on demand and cached. Entry k is the
// squared difference at lag tau_min + k divided by the mean of the differences so far: raw values
// 4, 2, 0 become 1, 0.67, 0. The running sum forces entries to be made in order, so at(k) fills
// every earlier one too. The samples are only viewed and must outlive the object.
class Yin {
 public:
  Yin(std::span<const float> x, std::size_t tau_min, std::size_t tau_max)
      : x_(x), tau_min_(tau_min), tau_max_(tau_max) {}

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
    // A zero sum means no difference at any lag so far, as in silence. Storing 1, a poor match,
    // keeps silence from passing as a perfect period.
    dn_.push_back(sum_ > 0.f ? d * static_cast<float>(k + 1) / sum_ : 1.f);
  }

  std::span<const float> x_;
  std::size_t tau_min_;
  std::size_t tau_max_;
  float sum_ = 0.f;
  std::vector<float> dn_;
};

// Returns the shortest period, in bars, whose fidelity reaches 0.85, trying at most 8 and always
// fewer than the bars found: four bars try 1, 2 and 3. If none qualifies, 2 must beat 1 by more
// than 0.001, so a near tie keeps the shorter loop.
std::size_t choose_period(const Carriles& lanes, std::size_t bars_found, std::size_t steps) {
  if (bars_found < 2) return 1;
  const std::size_t rows = std::max<std::size_t>(bars_found, 1);
  for (std::size_t p = 1; p < std::min<std::size_t>(rows, 9); ++p)
    if (fidelidad_periodo(lanes, p, steps) >= 0.85f) return p;
  return fidelidad_periodo(lanes, 2, steps) > fidelidad_periodo(lanes, 1, steps) + 0.001f ? 2 : 1;
}

// Keeps rises and turns falls into 0: energies 0.1, 0.4, 0.3 give 0, 0.3, 0. The first frame has
// no predecessor and stays 0.
std::vector<float> positive_flux(const std::vector<float>& energy) {
  std::vector<float> flux(energy.size(), 0.f);
  for (std::size_t i = 1; i < energy.size(); ++i)
    flux[i] = std::max(energy[i] - energy[i - 1], 0.f);
  return flux;
}

std::optional<std::uint8_t> voiced_pitch(const std::optional<PitchEstimate>& estimate) {
  // The comparisons are negated so that NaN is rejected as well.
  if (!estimate || !(estimate->confidence >= 0.6f) || !(estimate->frequency > 0.f))
    return std::nullopt;
  // Nearest MIDI note: 440 Hz gives 69, and 220 Hz, an octave lower, 57. The range is tested
  // before the cast, which would be undefined for a float outside the type.
  const float m = std::round(12.f * std::log2(estimate->frequency / 440.f) + 69.f);
  if (!(m >= 0.f && m <= 127.f)) return std::nullopt;
  return static_cast<std::uint8_t>(m);
}

}  // namespace

BandEnergies band_energies(std::span<const float> input, std::uint32_t sample_rate,
                           std::size_t hop) {
  const detail::FiniteSamples finite(input);
  const std::span<const float> x = finite.view();
  hop = std::max<std::size_t>(hop, 1);
  BandEnergies out;
  out.frame_seconds = seconds_per_hop(hop, sample_rate);
  if (x.size() < hop) return out;

  // The filters run over the whole signal before it is cut into frames, so their state carries
  // across frame borders. Restarting them per frame would put a false transient at each one.
  const std::vector<float> l150 = low_pass(x, sample_rate, 150.f);
  const std::vector<float> l2000 = low_pass(x, sample_rate, 2000.f);
  const std::vector<float> l4000 = low_pass(x, sample_rate, 4000.f);
  // Rounds down, so samples after the last full hop are ignored.
  const std::size_t frames = x.size() / hop;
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
  // Starting from 0 makes the first value the full RMS of the first window, so a clip that begins
  // with sound has an onset there.
  float previous = 0.f;
  for (std::size_t k = 0; k < frames; ++k) {
    const std::size_t begin = k * hop;
    // Windows span two hops but advance by one, so neighbours share half their samples; the last
    // is cut at the end of the signal.
    const std::size_t end = std::min(begin + 2 * hop, samples.size());
    const float r = rms(samples.subspan(begin, end - begin));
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
  // Goertzel recursion for each MIDI note from 36 to 84. Octaves share a bin through m % 12, so 69
  // lands in bin 9, A. Bin 0 collects five notes, the others four.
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
    // Rounding can leave a tiny negative power, whose square root would be NaN.
    bins[static_cast<std::size_t>(m % 12)] += std::sqrt(std::max(power, 0.f)) / n;
  }
  float sum = 0.f;
  for (float b : bins)
    sum += b;
  // Near silence skips the division and leaves the bins unscaled; otherwise they sum to 1.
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
  // Lags are periods in samples, so the highest frequency sets the shortest. For 70 to 1200 Hz at
  // 16000 Hz the range is 13 to 229. The cap at half the input keeps at least half the samples in
  // every comparison.
  const std::size_t tau_min = std::max<std::size_t>(
      plat::num::saturating_cast<std::size_t>(std::floor(rate / highest_hz)), 2);
  const std::size_t tau_max =
      std::min(x.size() / 2, plat::num::saturating_cast<std::size_t>(std::ceil(rate / lowest_hz)));
  if (tau_max <= tau_min) return std::nullopt;

  Yin yin(x, tau_min, tau_max);
  const std::size_t last = yin.count() - 1;
  std::optional<std::size_t> k;
  // Takes the first lag under the threshold, not the deepest: multiples of the true period match
  // about as well, and choosing one would report a lower octave. The walk below then descends to
  // the bottom of that dip.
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
    // The strict comparison keeps the shortest lag on a tie. This fallback accepts a value under
    // 0.5, though voiced_pitch later asks for a confidence of 0.6.
    for (std::size_t i = 1; i <= last; ++i)
      if (yin.at(i) < yin.at(best)) best = i;
    if (!(yin.at(best) < 0.5f)) return std::nullopt;
    k = best;
  }

  const float b = yin.at(*k);
  float tau = static_cast<float>(tau_min + *k);
  // Fits a parabola through the minimum and its neighbours for a fractional lag, so it needs one
  // on each side. Values 0.3, 0.1, 0.2 shift the lag by +0.17, towards the lower neighbour.
  if (*k > 0 && *k < last) {
    const float a = yin.at(*k - 1);
    const float c = yin.at(*k + 1);
    const float den = 2.f * (2.f * b - a - c);
    if (std::fabs(den) > 1e-9f) tau = tau + (c - a) / den;
  }
  return PitchEstimate{rate / tau, std::clamp(1.f - b, 0.f, 1.f)};
}

std::vector<AcordeEnTiempo> deducir_acordes_audio(const korin_core::AudioClip& clip, float bpm,
                                                  float beats_por_acorde) {
  const float b = beats_por_acorde <= 0.f ? 4.f : beats_por_acorde;
  const std::span<const float> x = clip.samples.view();
  if (clip.sample_rate == 0 || !(bpm > 0.f) || x.empty()) return {};
  // Samples per chord: 4 beats at 120 BPM and 16000 Hz make 32000. A clip shorter than one window
  // yields no chords.
  const std::size_t w = plat::num::saturating_cast<std::size_t>(
      static_cast<float>(clip.sample_rate) * (60.f / bpm * b));
  if (w == 0 || w > x.size()) return {};

  std::vector<AcordeEnTiempo> out;
  for (std::size_t k = 0; (k + 1) * w <= x.size(); ++k) {
    const Chroma chroma = chroma_audio(x.subspan(k * w, w), clip.sample_rate);
    // A window without a chord adds nothing, but k still advances, so later chords keep their true
    // beat.
    if (const auto chord = acorde_de_chroma(chroma))
      out.push_back({static_cast<float>(k) * b, *chord});
  }
  return out;
}

LoopRitmo deducir_ritmo_audio(const korin_core::AudioClip& clip, float bpm, std::size_t pasos) {
  const std::size_t m = pasos == 0 ? 16 : pasos;
  const std::span<const float> x = clip.samples.view();
  const std::uint32_t r = clip.sample_rate;
  if (!(bpm > 0.f) || r == 0 || x.empty()) {
    const std::vector<bool> off(m, false);
    // With nothing to analyse the result is still a valid one-bar loop of silent steps. fmax turns
    // a zero, negative or NaN tempo into 1.
    return LoopRitmo{.bombo = off,
                     .caja = off,
                     .hihat = off,
                     .pasos = m,
                     .compases = 1,
                     .bpm = std::fmax(bpm, 1.f)};
  }

  const BandEnergies e = band_energies(x, r, std::max<std::uint32_t>(r / 200, 1));
  const std::array<std::vector<float>, 3> flux = {positive_flux(e.low), positive_flux(e.mid),
                                                  positive_flux(e.high)};
  std::array<float, 3> threshold{};
  for (std::size_t lane = 0; lane < 3; ++lane) {
    const auto& f = flux[lane];
    // A hit must exceed a quarter of the band's strongest rise, so each lane adapts to its own
    // level.
    threshold[lane] = f.empty() ? 0.f : 0.25f * *std::ranges::max_element(f);
  }

  // The m steps share a bar of 4 beats: 16 steps at 120 BPM last 0.125 s each.
  const float step_seconds = 60.f / bpm * (4.f / static_cast<float>(m));
  const std::size_t whole_steps = plat::num::saturating_cast<std::size_t>(
      std::floor(static_cast<float>(x.size()) / static_cast<float>(r) / step_seconds));
  const std::size_t max_bars =
      plat::num::saturating_cast<std::size_t>(detail::max_beats(bpm) / 4.f);
  const std::size_t bars_found = std::min(whole_steps / m, max_bars);
  // A clip shorter than a bar still gets one row, so its hits are kept.
  const std::size_t rows = std::max<std::size_t>(bars_found, 1);

  const Compases empty(rows, std::vector<bool>(m, false));
  Carriles lanes = {empty, empty, empty};
  const std::size_t frames = e.low.size();
  const float fs = std::max(e.frame_seconds, 1e-6f);
  for (std::size_t k = 0; k < rows; ++k) {
    for (std::size_t j = 0; j < m; ++j) {
      const float t0 = static_cast<float>(k * m + j) * step_seconds;
      const float t1 = t0 + step_seconds;
      const std::size_t a = plat::num::saturating_cast<std::size_t>(t0 / fs);
      // Capped at the frame count so that the flux lookups below stay in range.
      const std::size_t b =
          plat::num::saturating_cast<std::size_t>(std::min(t1 / fs, static_cast<float>(frames)));
      for (std::size_t lane = 0; lane < 3; ++lane) {
        if (!(threshold[lane] > 0.f)) continue;
        for (std::size_t f = a; f < b; ++f) {
          if (flux[lane][f] > threshold[lane]) {
            lanes[lane][k][j] = true;
            break;
          }
        }
      }
    }
  }
  const std::size_t p = choose_period(lanes, bars_found, m);
  return LoopRitmo{
      .bombo = plegar(lanes[0], p, m),
      .caja = plegar(lanes[1], p, m),
      .hihat = plegar(lanes[2], p, m),
      .pasos = m,
      .compases = p,
      .bpm = bpm,
  };
}

Deduccion deducir_audio(const korin_core::AudioClip& input) {
  // Cleaned here because onset_envelope, unlike band_energies and chroma_audio, does not filter
  // non-finite samples itself.
  const korin_core::AudioClip clip = detail::with_finite_samples(input);
  const std::uint32_t r = clip.sample_rate;
  const std::size_t hop = r / 100 >= 2 ? r / 100 : 1;
  const float bpm = inferir_tempo_en(onset_envelope(clip.samples.view(), r, hop), 60.f, 180.f);
  return Deduccion{
      .acordes = deducir_acordes_audio(clip, bpm, 4.f),
      .ritmo = deducir_ritmo_audio(clip, bpm, 16),
      .bpm = bpm,
  };
}

std::vector<korin_core::ScoreNote> tararear_a_notas(const korin_core::AudioClip& clip,
                                                    float tempo_bpm) {
  struct Frame {
    std::optional<std::uint8_t> pitch;
    float energy = 0.f;
  };
  const std::uint32_t r = clip.sample_rate;
  if (!(tempo_bpm > 0.f) || r == 0 || clip.samples.size() < r / 20) return {};
  const detail::FiniteSamples finite(clip.samples.view());
  const std::span<const float> x = finite.view();

  const std::size_t hop = r / 100 >= 2 ? r / 100 : 1;
  // The 2048 floor leaves room for low notes: at 44100 Hz the 70 Hz lag is 630 samples, within
  // half the window.
  const std::size_t window = std::max<std::size_t>(4 * hop, 2048);
  std::vector<Frame> frames;
  for (std::size_t start = 0; start + window <= x.size(); start += hop) {
    const std::span<const float> w = x.subspan(start, window);
    frames.push_back({voiced_pitch(yin_pitch(w, r, 70.f, 1200.f, 0.15f)), rms(w)});
  }

  // The median reads the untouched frames and writes to a copy, so one correction cannot feed the
  // next. Pitches 57, 69, 57 become 57 throughout; frames beside an unvoiced one stay as they are.
  std::vector<Frame> smooth = frames;
  for (std::size_t e = 1; e + 1 < frames.size(); ++e) {
    const auto& a = frames[e - 1].pitch;
    const auto& b = frames[e].pitch;
    const auto& c = frames[e + 1].pitch;
    if (a && b && c) smooth[e].pitch = std::max(std::min(*a, *b), std::min(std::max(*a, *b), *c));
  }

  const float g = static_cast<float>(hop) / static_cast<float>(r);
  const float seconds_per_beat = 60.f / tempo_bpm;
  std::vector<korin_core::ScoreNote> notes;
  std::size_t i = 0;
  while (i < smooth.size()) {
    if (!smooth[i].pitch) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < smooth.size() && smooth[j].pitch == smooth[i].pitch)
      ++j;
    const float seconds = static_cast<float>(j - i) * g;
    // Shorter runs are dropped, not merged, and leave a gap: at 10 ms a frame, six frames make no
    // note.
    if (seconds >= 0.07f) {
      float energy = 0.f;
      for (std::size_t f = i; f < j; ++f)
        energy += smooth[f].energy;
      const float mean = energy / static_cast<float>(j - i);
      // An RMS of 0.25 or more reaches 127, and 0.1 gives 50.8, stored as 50. The lower bound
      // keeps a quiet note from getting velocity 0.
      const float velocity = std::clamp(mean * 4.f * 127.f, 1.f, 127.f);
      notes.push_back(korin_core::ScoreNote::make(
          korin_core::Pitch{*smooth[i].pitch}, static_cast<float>(i) * g / seconds_per_beat,
          seconds / seconds_per_beat, plat::num::saturating_cast<std::uint8_t>(velocity)));
    }
    i = j;
  }
  return notes;
}

}  // namespace korin_escucha::reference
