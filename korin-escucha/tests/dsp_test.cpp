/*
 * Checks the signal-processing functions one at a time, from level, filtering and band energies to
 * onsets, chroma and YIN pitch, on signals short or regular enough to work out the answer by hand.
 * Degenerate input such as a zero rate, a zero hop or an empty clip gets its own cases, because
 * callers rely on defined results there. For YIN, a plain second implementation serves as the
 * yardstick and must agree exactly, not just closely. The last test feeds NaN and infinite samples
 * to several of the functions and expects what zeros would give.
 */
#include "korin_escucha/dsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "signals.hpp"
#include "support/floats.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::sine;

using korin_test::kInf;
using korin_test::kNaN;

// The mean of the squares is (9 + 16) / 2 = 12.5. An empty span gives 0 where dividing by its
// length would give NaN.
TEST(Rms, EmptyAndKnownValues) {
  EXPECT_EQ(rms({}), 0.f);
  const std::vector<float> x = {3.f, 4.f};
  EXPECT_FLOAT_EQ(rms(x), std::sqrt(12.5f));
}

TEST(LowPass, UnchangedWithoutRateOrCutoff) {
  const std::vector<float> x = {1.f, -2.f, 3.f};
  EXPECT_EQ(low_pass(x, 0, 100.f), x);
  EXPECT_EQ(low_pass(x, 44100, 0.f), x);
  EXPECT_EQ(low_pass(x, 44100, -5.f), x);
}

// Each output moves half of the way from the previous output to the input, starting from 0: 0.5,
// 0.75, 0.875, then half of 0.875 once the input drops to 0.
TEST(LowPass, OnePoleStepResponse) {
  // rc = 1 ÷ (2π × 159.154943) = 1 ms = dt, so α = 0.5.
  const std::vector<float> x = {1.f, 1.f, 1.f, 0.f};
  const std::vector<float> y = low_pass(x, 1000, 159.154943f);
  ASSERT_EQ(y.size(), 4u);
  EXPECT_NEAR(y[0], 0.5f, 1e-6f);
  EXPECT_NEAR(y[1], 0.75f, 1e-6f);
  EXPECT_NEAR(y[2], 0.875f, 1e-6f);
  EXPECT_NEAR(y[3], 0.4375f, 1e-6f);
}

// The frame count is n / hop rounded down, and a partial frame at the end is dropped.
// frame_seconds comes from hop and rate alone, so it is set even when there are no frames.
TEST(BandEnergies, FramesAreWholeHops) {
  const std::vector<float> x = sine(440.f, 0.5f, 8000, 1000);
  struct Case {
    std::size_t n, hop, frames;
    float frame_seconds;
  };
  const Case cases[] = {
      {1000, 300, 3, 300.f / 8000.f},  // samples 900..999 not measured
      {10, 0, 10, 1.f / 8000.f},       // hop 0 read as 1
      {250, 300, 0, 300.f / 8000.f},   // shorter than a hop
  };
  for (const Case& c : cases) {
    const BandEnergies e = band_energies(std::span(x).first(c.n), 8000, c.hop);
    EXPECT_EQ(e.low.size(), c.frames) << c.n << "/" << c.hop;
    EXPECT_EQ(e.mid.size(), c.frames);
    EXPECT_EQ(e.high.size(), c.frames);
    EXPECT_FLOAT_EQ(e.frame_seconds, c.frame_seconds);
  }
  // A rate of 0 has no time step, so 0 is reported and not the infinity that hop / rate would
  // give.
  EXPECT_EQ(band_energies(x, 0, 100).frame_seconds, 0.f);
}

TEST(BandEnergies, EachToneLandsInItsBand) {
  struct Case {
    float freq;
    int loudest;  // 0 low, 1 mid, 2 high
  };
  const Case cases[] = {{50.f, 0}, {800.f, 1}, {6500.f, 2}};
  for (const Case& c : cases) {
    const BandEnergies e = band_energies(sine(c.freq, 0.5f, 16000, 16000), 16000, 1600);
    ASSERT_EQ(e.low.size(), 10u);
    // The last frame, once the filters have settled.
    const float bands[] = {e.low.back(), e.mid.back(), e.high.back()};
    // The distance from the start of the array is the band's index, in the same numbering as
    // loudest.
    EXPECT_EQ(std::max_element(bands, bands + 3) - bands, c.loudest) << c.freq << " Hz";
  }
}

TEST(OnsetEnvelope, ShortClipHasNoValuesButKeepsTheTimeStep) {
  const std::vector<float> x(99, 0.5f);
  const OnsetEnvelope e = onset_envelope(x, 1000, 100);
  EXPECT_TRUE(e.values.empty());
  EXPECT_FLOAT_EQ(e.seconds_per_value, 0.1f);
  EXPECT_EQ(onset_envelope(x, 0, 10).seconds_per_value, 0.f);
  EXPECT_EQ(onset_envelope(x, 1000, 0).values.size(), 99u);  // hop 0 read as 1
}

TEST(OnsetEnvelope, SteadySineRisesOnceThenStaysNearZero) {
  // 450 Hz at 44100 Hz: every frame (the last, one hop long, too) holds whole half periods.
  const std::vector<float> x = sine(450.f, 0.5f, 44100, 4410);
  // A period is 98 samples, so a hop of 441 is 9 half periods and a full frame of 882 is 9 whole
  // ones. Equal frame levels leave no rise after the first value, which is measured against
  // silence. Another frequency or hop could cut a period short and make the level ripple.
  const OnsetEnvelope e = onset_envelope(x, 44100, 441);
  ASSERT_EQ(e.values.size(), 10u);
  EXPECT_FLOAT_EQ(e.values[0], rms(std::span(x).first(882)));
  for (std::size_t k = 1; k < e.values.size(); ++k)
    EXPECT_LT(e.values[k], 1e-4f) << k;
}

TEST(OnsetEnvelope, PositiveFluxOfTwoHopFrames) {
  // Frames: [0,0], [0,4], [4,0], [0] → RMS 0, √8, √8, 0 → flux 0, √8, 0, 0.
  const std::vector<float> x = {0.f, 0.f, 4.f, 0.f};
  // A value is the rise in RMS from the frame before, and a fall counts as 0: the last step, from
  // √8 down to 0, gives 0 and not -√8.
  const OnsetEnvelope e = onset_envelope(x, 4, 1);
  const std::vector<float> expected = {0.f, std::sqrt(8.f), 0.f, 0.f};
  EXPECT_EQ(e.values, expected);
}

// Silence has no energy to divide by, so the usual scaling to a sum of 1 is left out and all
// twelve classes stay 0.
TEST(Chroma, SilenceAndDegenerateInputGiveZeros) {
  const Chroma zeros{};
  EXPECT_EQ(chroma_audio(std::vector<float>(1000, 0.f), 44100), zeros);
  EXPECT_EQ(chroma_audio({}, 44100), zeros);
  EXPECT_EQ(chroma_audio(sine(440.f, 0.5f, 44100, 100), 0), zeros);
}

TEST(Chroma, PureToneNamesItsClassAndSumsToOne) {
  struct Case {
    float freq;
    std::uint32_t rate;
    std::size_t loudest;
  };
  // Classes count up from C = 0: 440 Hz is A, 9; note 60 is C, 0; note 43 is 43 mod 12 = 7, G.
  const Case cases[] = {
      {440.f, 44100, 9}, {escucha_test::hz(60), 16000, 0}, {escucha_test::hz(43), 8000, 7}};
  for (const Case& c : cases) {
    const Chroma ch = chroma_audio(sine(c.freq, 0.3f, c.rate, c.rate / 2), c.rate);
    EXPECT_EQ(std::max_element(ch.begin(), ch.end()) - ch.begin(),
              static_cast<std::ptrdiff_t>(c.loudest))
        << c.freq;
    EXPECT_NEAR(std::accumulate(ch.begin(), ch.end(), 0.f), 1.f, 1e-5f);
  }
}

TEST(Yin, CleanSineIsFoundWithHighConfidence) {
  struct Case {
    float freq;
    std::uint32_t rate;
    float threshold;
    float found;
  };
  const Case cases[] = {
      {220.f, 44100, 0.15f, 220.f},
      {110.f, 16000, 0.15f, 110.f},
      {880.f, 48000, 0.15f, 880.f},
      // Nothing is below 0, so the smallest d′ over all lags is taken: cumulated from τmin, d′
      // dips lower at twice the period than at the period, an octave down.
      {220.f, 44100, 0.f, 110.f},
  };
  for (const Case& c : cases) {
    const auto est = yin_pitch(sine(c.freq, 0.5f, c.rate, 2048), c.rate, 70.f, 1200.f, c.threshold);
    ASSERT_TRUE(est) << c.freq;
    // Half a percent is tighter than whole lags allow. 880 Hz at 48000 Hz has a period of 54.55
    // samples; lag 55 alone would read 872.7 Hz, 7.3 Hz off where 4.4 is accepted, so this case
    // also needs the refinement between lags.
    EXPECT_NEAR(est->frequency, c.found, c.found * 0.005f) << c.freq;
    EXPECT_GT(est->confidence, 0.95f) << c.freq;
    EXPECT_LE(est->confidence, 1.f);
  }
}

TEST(Yin, NoEstimate) {
  const std::vector<float> tone = sine(220.f, 0.5f, 44100, 2048);
  const std::vector<float> silence(2048, 0.f);
  struct Case {
    const char* what;
    std::span<const float> x;
    std::uint32_t rate;
    float lo, hi;
  };
  const Case cases[] = {
      {"silence: every d′ is 1", silence, 44100, 70.f, 1200.f},
      {"fewer than 4 samples", std::span(tone).first(3), 44100, 70.f, 1200.f},
      {"rate 0", tone, 0, 70.f, 1200.f},
      {"lowest 0", tone, 44100, 0.f, 1200.f},
      {"lowest not below highest", tone, 44100, 500.f, 500.f},
      {"lowest NaN", tone, 44100, kNaN, 1200.f},
      // τmax = min(32 ÷ 2, 631) = 16 is not above τmin = 36.
      {"lag range empty", std::span(tone).first(32), 44100, 70.f, 1200.f},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(yin_pitch(c.x, c.rate, c.lo, c.hi, 0.15f)) << c.what;
}

// The search straight from the definition: d and d′ over every lag first, then the threshold
// search, the walk, the fallback and the refinement.
std::optional<PitchEstimate> yin_direct(std::span<const float> x, std::uint32_t rate, float lo,
                                        float hi, float threshold) {
  const std::size_t n = x.size();
  const float r = static_cast<float>(rate);
  // For 44100 Hz and 70 to 1200 Hz the lags run from 36 to 630. The lower bound of 2 holds for
  // high pitches at low rates, and n / 2 keeps at least half of the samples in each sum.
  const std::size_t tmin = std::max<std::size_t>(static_cast<std::size_t>(std::floor(r / hi)), 2);
  const std::size_t tmax = std::min(n / 2, static_cast<std::size_t>(std::ceil(r / lo)));
  std::vector<float> dn(tmax + 1, 0.f);
  float s = 0.f;
  for (std::size_t tau = tmin; tau <= tmax; ++tau) {
    float d = 0.f;
    // Longer lags sum fewer terms, n - tau of them. The terms are added in index order because the
    // comparison is exact, and float sums depend on order.
    for (std::size_t i = 0; i + tau < n; ++i)
      d += (x[i] - x[i + tau]) * (x[i] - x[i + tau]);
    s += d;
    // d′ is d divided by the mean of d from tmin up to this lag, so the first lag gives 1 whenever
    // its d is above 0. Where nothing has differed so far, as in silence, 1 stands in for 0 / 0
    // and reads as no period.
    dn[tau] = s > 0.f ? d * static_cast<float>(tau - tmin + 1) / s : 1.f;
  }
  std::size_t tau = tmin;
  // Written as a negated comparison so that a NaN d′ counts as not below the threshold and the
  // search goes on.
  while (tau <= tmax && !(dn[tau] < threshold))
    ++tau;
  if (tau <= tmax) {
    // The first lag under the threshold usually lies on the slope into a dip, so the walk goes
    // down to the bottom of that dip.
    while (tau < tmax && dn[tau + 1] < dn[tau])
      ++tau;
  } else {
    tau = tmin;
    // Strictly less, so of equal minima the shortest lag wins, meaning the higher pitch. A best d′
    // of 0.5 or more is then taken as unvoiced.
    for (std::size_t t = tmin; t <= tmax; ++t)
      if (dn[t] < dn[tau]) tau = t;
    if (dn[tau] >= 0.5f) return std::nullopt;
  }
  float refined = static_cast<float>(tau);
  // The parabola needs a neighbour on both sides: nothing was computed below tmin, and the array
  // ends at tmax. With d′ of 0.3, 0.1 and 0.2 around tau, den is -0.6 and the shift is -0.1 / -0.6
  // = +0.17, toward the lower neighbour. A nearly flat curve skips the division.
  if (tmin < tau && tau < tmax) {
    const float den = 2.f * (2.f * dn[tau] - dn[tau - 1] - dn[tau + 1]);
    if (std::fabs(den) > 1e-9f) refined += (dn[tau + 1] - dn[tau - 1]) / den;
  }
  return PitchEstimate{r / refined, std::clamp(1.f - dn[tau], 0.f, 1.f)};
}

TEST(Yin, MatchesTheDirectSearchOnVariedSignals) {
  std::vector<float> buzz(2048);
  for (std::size_t i = 0; i < buzz.size(); ++i)
    buzz[i] = (i % 97 < 30 ? 0.6f : -0.2f) + 0.1f * std::sin(static_cast<float>(i) * 0.37f);
  std::vector<float> noise(2048);
  std::uint32_t state = 12345;
  for (float& v : noise) {
    // A fixed seed and wrapping 32-bit arithmetic give the same noise on each run. The top 24 bits
    // fit a float exactly, and dividing by 2^24 and taking off 0.5 gives values from -0.5 up to
    // just under 0.5.
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 16777216.f - 0.5f;
  }
  const std::vector<std::vector<float>> signals = {
      sine(220.f, 0.5f, 44100, 2048),
      escucha_test::tones({150.f, 300.f, 451.f}, 0.2f, 44100, 2048),
      sine(71.f, 0.5f, 44100, 2048),    // period 621, near τmax = 630
      sine(1190.f, 0.5f, 44100, 2048),  // period 37, near τmin = 36
      buzz,
      noise,
  };
  for (std::size_t s = 0; s < signals.size(); ++s) {
    // The thresholds steer the search down different branches: 0 can never be undercut and forces
    // the fallback, while 1 accepts the first lag whose d′ falls below 1.
    for (float threshold : {0.15f, 0.05f, 0.f, 1.f}) {
      const auto got = yin_pitch(signals[s], 44100, 70.f, 1200.f, threshold);
      const auto want = yin_direct(signals[s], 44100, 70.f, 1200.f, threshold);
      // Frequency and confidence must match to the last bit, and both sides must agree on when
      // there is no estimate.
      EXPECT_EQ(got, want) << "signal " << s << " threshold " << threshold;
    }
  }
}

// Non-finite samples are read as 0 by the entry points.
TEST(NonFiniteSamples, ReadAsZero) {
  std::vector<float> dirty = sine(220.f, 0.5f, 44100, 4096);
  std::vector<float> clean = dirty;
  // NaN goes in at 5 and 2100 and +infinity at 700; -infinity follows at 3000. The clean copy gets
  // 0 at the same places.
  for (std::size_t i : {std::size_t{5}, std::size_t{700}, std::size_t{2100}}) {
    dirty[i] = i == 700 ? kInf : kNaN;
    clean[i] = 0.f;
  }
  dirty[3000] = -kInf;
  clean[3000] = 0.f;
  EXPECT_EQ(band_energies(dirty, 44100, 441), band_energies(clean, 44100, 441));
  EXPECT_EQ(chroma_audio(dirty, 44100), chroma_audio(clean, 44100));
  const auto est = yin_pitch(dirty, 44100, 70.f, 1200.f, 0.15f);
  EXPECT_EQ(est, yin_pitch(clean, 44100, 70.f, 1200.f, 0.15f));
  ASSERT_TRUE(est);
  // Four zeroed samples in 4096 barely disturb the tone, so the pitch must still be found. Two
  // results that were both wrong in the same way would pass the equality above but not this.
  EXPECT_NEAR(est->frequency, 220.f, 2.f);

  // Finite samples whose differences overflow give NaN d′ everywhere: unvoiced, not a NaN
  // confidence.
  const std::vector<float> huge = sine(220.f, 3e38f, 44100, 2048);
  EXPECT_FALSE(yin_pitch(huge, 44100, 70.f, 1200.f, 0.15f));
}

}  // namespace
