/*
 * Tests pitch detection, pitch marks, resampling, the two pitch shifters and autotune on signals
 * whose right answer can be worked out. Tones with a period of a whole number of samples make many
 * expected values exact, while noise and silence exercise the paths where no pitch is found. The
 * stages build on each other: a local period estimate leads to marks, and the marks and their
 * periods feed the resynthesis behind psola_shift and autotune. The last test runs the chain on a
 * recorded voice, where it can only check length, finite values and that something changed.
 */
#include "korin_synth/voice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support.hpp"

namespace korin_synth::voice {
namespace {

using test_support::tone_power;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Optional;

// Harmonics 1..k of f0 with amplitudes 1/h, scaled to `gain`.
std::vector<float> tone(float f0, std::uint32_t rate, std::size_t n, int harmonics = 1,
                        float gain = 0.5f) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
      // The phase is computed from the sample index in double precision rather than accumulated,
      // so long tones do not drift and equal arguments give equal samples.
      v += std::sin(2.0 * std::numbers::pi * static_cast<double>(f0) * h * static_cast<double>(i) /
                    rate) /
           h;
    }
    x[i] = gain * static_cast<float>(v);
  }
  return x;
}

// Uniform white noise from a fixed seed.
std::vector<float> noise(std::size_t n) {
  std::vector<float> x(n);
  std::uint32_t s = 12345;
  for (float& v : x) {
    // A linear congruential generator. Unsigned arithmetic wraps at 32 bits, so the sequence is
    // the same on each platform.
    s = s * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, which puts the values in [-0.5, 0.5).
    v = static_cast<float>(s >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return x;
}

// NaN and infinity both count as not finite. An empty vector passes, so callers check the size
// separately.
bool all_finite(const std::vector<float>& x) {
  for (float v : x) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

std::vector<float> read_f32(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Bytes left over after the last whole float are dropped. A file that cannot be opened gives an
  // empty vector, which the caller must check for.
  std::vector<float> x(bytes.size() / 4);
  std::memcpy(x.data(), bytes.data(), x.size() * 4);
  return x;
}

TEST(DetectPitch, WholeSampleLagsAndNoResult) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    std::uint32_t rate;
    std::optional<float> hz;
  };
  // The detector returns the rate divided by a whole lag, so the values can be compared exactly.
  // The true period of 440 Hz is 100.2 samples, and lag 100 reads as 441 Hz, while 200 Hz at 16000
  // is exactly 80 samples.
  const std::vector<Case> cases = {
      {"440 Hz at 44100 reads lag 100", tone(440.f, 44100, 4410), 44100, 441.f},
      {"200 Hz at 16000", tone(200.f, 16000, 4000, 4), 16000, 200.f},
      {"silence", std::vector<float>(4000, 0.f), 16000, std::nullopt},
      {"white noise", noise(4000), 16000, std::nullopt},
      {"rate 0", tone(200.f, 16000, 4000), 0, std::nullopt},
      {"shorter than two minimum lags", tone(200.f, 16000, 31), 16000, std::nullopt},
      {"rate too low for a lag range", tone(20.f, 60, 600), 60, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_pitch_hz(c.samples, c.rate), c.hz);
  }
}

// The correlation is summed over n − lag products, so at an 80-sample period lag 79 may score
// a hair higher: whole-lag estimates land within a sample.
TEST(LocalPeriod, WindowAroundTheCentre) {
  const std::vector<float> x = tone(200.f, 16000, 4000, 3);
  // The range accepts lag 79 or 80.
  EXPECT_THAT(local_period(x, 2000, 16, 228), Optional(FloatNear(79.5f, 0.5f)));
  EXPECT_THAT(local_period(x, 0, 16, 228), Optional(FloatNear(79.5f, 0.5f)))
      << "window cut at the start";
  // [3762, 4000) holds 238 samples; from lag 119 on the best is two periods.
  EXPECT_THAT(local_period(x, 3990, 119, 228), Optional(160.f));
  // The same clipped window of 238 samples is just enough for a minimum lag of 119, but 120 needs
  // 240.
  EXPECT_EQ(local_period(x, 3990, 120, 228), std::nullopt) << "fewer than 2·min samples";
  EXPECT_EQ(local_period(x, 2000, 228, 228), std::nullopt) << "empty lag range";
  EXPECT_EQ(local_period(std::vector<float>(4000, 0.f), 2000, 16, 228), std::nullopt);
}

TEST(PitchMarks, OnePerPeriodOnAPeriodicTone) {
  const std::vector<float> x = tone(200.f, 16000, 4000);
  const PitchMarks pm = pitch_marks(x, 16000);
  ASSERT_GT(pm.marks.size(), 40u);
  // A sine with an 80-sample period peaks a quarter of the way in, at sample 20.
  EXPECT_EQ(pm.marks.front(), 20u) << "the crest of the first period";
  // Each mark lands one true period on, even where a block's estimate is a sample short.
  for (std::size_t k = 1; k < pm.marks.size(); ++k) {
    EXPECT_EQ(pm.marks[k] - pm.marks[k - 1], 80u);
  }
  EXPECT_THAT(pm.periods, Each(FloatNear(79.5f, 0.5f)));
  EXPECT_THAT(pm.voiced, Each(true));
  // The last mark may fall short of the end by at most two periods.
  EXPECT_GE(pm.marks.back() + 2 * 80, x.size()) << "marks run to the end";

  // Silence and empty input both give no marks, periods or voiced flags at all.
  EXPECT_EQ(pitch_marks(std::vector<float>(4000, 0.f), 16000), PitchMarks{});
  EXPECT_EQ(pitch_marks({}, 16000), PitchMarks{});
}

TEST(Resample, LengthsAndInterpolation) {
  const std::vector<float> x = {0.f, 1.f, 2.f, 4.f};
  // The factor is the ratio of output length to input length: four samples at 0.5 give two, read
  // at positions 0 and 2.
  EXPECT_THAT(resample(x, 0.5f), ElementsAre(0.f, 2.f));
  // A factor this close to 1 returns the input unchanged.
  EXPECT_EQ(resample(x, 1.0000001f), x);
  // Reading advances by half a sample. Position 2.5 lies between 2 and 4 and gives 3, while
  // position 3.5 is past the last sample and repeats it.
  EXPECT_THAT(resample(x, 2.f), ElementsAre(0.f, 0.5f, 1.f, 1.5f, 2.f, 3.f, 4.f, 4.f));
  EXPECT_THAT(resample(x, 0.01f), ElementsAre(0.f)) << "at least one sample";
  EXPECT_TRUE(resample({}, 2.f).empty());
}

TEST(PsolaShift, CopiesWhenThereIsNothingToDo) {
  const std::vector<float> x = tone(200.f, 16000, 4000, 3);
  // 2047 samples count as too short to shift, so the take comes back as it is.
  const std::vector<float> short_take = tone(200.f, 16000, 2047, 3);
  EXPECT_EQ(psola_shift(short_take, 16000, 5.f, 0.f), short_take);
  EXPECT_EQ(psola_shift(x, 0, 5.f, 0.f), x);
  // Shifts of a two-thousandth of a semitone count as none, in either direction.
  EXPECT_EQ(psola_shift(x, 16000, 0.0005f, -0.0005f), x);
}

TEST(PsolaShift, ShiftsBeyondAnOctaveActAsAnOctave) {
  const std::vector<float> x = tone(200.f, 16000, 8000, 3);
  EXPECT_EQ(psola_shift(x, 16000, 24.f, 0.f), psola_shift(x, 16000, 12.f, 0.f));
  EXPECT_EQ(psola_shift(x, 16000, 0.f, -24.f), psola_shift(x, 16000, 0.f, -12.f));
  // Pitch and formant shifts are each limited to 12 semitones either way, independently of one
  // another.
  EXPECT_EQ(psola_shift(x, 16000, -40.f, 30.f), psola_shift(x, 16000, -12.f, 12.f));
}

TEST(PsolaShift, LengthIsKeptAndSilenceStaysSilence) {
  const std::vector<float> x = tone(220.f, 16000, 6000, 4);
  const std::vector<float> quiet(6000, 0.f);
  // Pairs of pitch shift and formant shift in semitones. They cover each one alone, both in
  // opposite directions, and both at the upper limit.
  for (auto [p, q] : {std::pair{7.f, 0.f}, {-5.f, 0.f}, {0.f, 4.f}, {3.f, -3.f}, {12.f, 12.f}}) {
    SCOPED_TRACE(p);
    const std::vector<float> y = psola_shift(x, 16000, p, q);
    EXPECT_EQ(y.size(), x.size());
    EXPECT_TRUE(all_finite(y));
    EXPECT_EQ(psola_shift(quiet, 16000, p, q), quiet);
  }
}

// The octave is checked on a tone rich in harmonics: grains half a period apart cancel a pure
// sine's fundamental.
TEST(PsolaShift, OctaveUpMovesTheFundamental) {
  const std::uint32_t rate = 16000;
  const std::vector<float> x = tone(200.f, rate, 16000, 4);
  const std::vector<float> y = psola_shift(x, rate, 12.f, 0.f);
  ASSERT_EQ(y.size(), x.size());
  const auto hz = detect_pitch_hz(y, rate);
  ASSERT_TRUE(hz);
  // The detector works in whole lags, and 400 Hz is lag 40. Lags 39 and 41 would read about 410
  // and 390 Hz, so this tolerance accepts only the exact lag.
  EXPECT_NEAR(*hz, 400.f, 8.f);
  // Sixty whole periods of 200 Hz from the middle.
  const double at_f0 = tone_power(y, 1, 0, 2000, 12000, 200.0, rate);
  const double at_2f0 = tone_power(y, 1, 0, 2000, 12000, 400.0, rate);
  // Less than a hundredth of the power at 400 Hz may remain at the old fundamental. A detector
  // reading alone would not show such a leftover.
  EXPECT_LT(10.0 * std::log10(at_f0 / at_2f0), -20.0);
}

// A vowel-like take: the harmonics of 200 Hz below 4 kHz shaped by one resonance at 1 kHz. Moving
// the formants scales the envelope's centroid by the shift's ratio (up for a positive shift)
// while the harmonics, and so the pitch, stay where they are.
TEST(PsolaShift, FormantShiftMovesTheSpectralEnvelopeAndKeepsThePitch) {
  const std::uint32_t rate = 16000;
  const double f0 = 200.0;
  std::vector<float> x(16000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = 0.0;
    for (double f = f0; f < 4000.0; f += f0) {
      // The resonance is 150 Hz wide to each side: a harmonic at 1000 Hz keeps its full amplitude,
      // and one 150 Hz away would keep half.
      const double off_peak = (f - 1000.0) / 150.0;
      v += std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i) / rate) /
           (1.0 + off_peak * off_peak);
    }
    x[i] = 0.3f * static_cast<float>(v);
  }
  // Power-weighted mean frequency over the harmonics, in whole periods from the middle.
  auto centroid = [&](const std::vector<float>& y) {
    double sum = 0.0, weighted = 0.0;
    // The sum runs past the 4 kHz limit of the source, because raising the formants by 6 semitones
    // can carry energy from 3800 Hz up to about 5400 Hz.
    for (double f = f0; f < 7000.0; f += f0) {
      const double p = tone_power(y, 1, 0, 2000, 12000, f, rate);
      sum += p;
      weighted += p * f;
    }
    return weighted / sum;
  };
  const double before = centroid(x);
  // The envelope must start out centred on the resonance, or the ratios below would mean little.
  ASSERT_NEAR(before, 1000.0, 10.0);
  for (float q : {6.f, -6.f}) {
    SCOPED_TRACE(q);
    const std::vector<float> y = psola_shift(x, rate, 0.f, q);
    // Six semitones are half an octave, so the centroid should move by a factor of about 1.414 or
    // 0.707.
    EXPECT_NEAR(centroid(y) / before, static_cast<double>(std::exp2(q / 12.f)), 0.03);
    EXPECT_THAT(detect_pitch_hz(y, rate), Optional(200.f));
  }
}

TEST(PitchShift, ResamplingPathKeepsLengthAndMovesPitch) {
  const std::uint32_t rate = 16000;
  const std::vector<float> x = tone(200.f, rate, 16000, 3);
  for (float p : {12.f, -12.f, 5.f, -7.f}) {
    SCOPED_TRACE(p);
    const std::vector<float> y = pitch_shift(x, p);
    ASSERT_EQ(y.size(), x.size());
    EXPECT_TRUE(all_finite(y));
    const auto hz = detect_pitch_hz(std::span(y).subspan(0, 12000), rate);
    ASSERT_TRUE(hz);
    // A shift of 12 semitones should give 400 Hz, and 4 % allows 16 Hz, enough for one lag of
    // error either way.
    EXPECT_NEAR(*hz, 200.f * std::exp2(p / 12.f), 200.f * std::exp2(p / 12.f) * 0.04f);
  }
  EXPECT_EQ(pitch_shift(x, 0.0001f), x);
  EXPECT_TRUE(pitch_shift({}, 5.f).empty());
  EXPECT_EQ(pitch_shift(std::vector<float>(5000, 0.f), 7.f), std::vector<float>(5000, 0.f));
  const std::vector<float> short_take = tone(200.f, rate, 1000);
  EXPECT_EQ(pitch_shift(short_take, 12.f).size(), 1000u) << "short takes only resample";
}

TEST(PsolaShift, UnpitchedTakesFallBackWithTheShiftClamped) {
  // Three seconds of noise with a shift a score file could hold: bounded by the clamp.
  const std::vector<float> x = noise(48000);
  // Makes sure that the noise really lacks usable marks. With more of them the comparison below
  // would not reach the fallback.
  ASSERT_LE(pitch_marks(x, 16000).marks.size(), 2u);
  const std::vector<float> y = psola_shift(x, 16000, 120.f, 0.f);
  EXPECT_EQ(y.size(), x.size());
  // Equality with a shift of 12 shows two things at once: the resampling path was taken, and the
  // limit was applied first. Without the limit, 120 semitones would be a ratio of 1024 instead of
  // 2.
  EXPECT_EQ(y, pitch_shift(x, 12.f));
}

TEST(Autotune, PullsASharpToneTowardTheNote) {
  const std::uint32_t rate = 44100;
  // 450 Hz at this rate has a period of exactly 98 samples, so it is detected without rounding.
  const std::vector<float> x = tone(450.f, rate, 11025);
  ASSERT_THAT(detect_pitch_hz(x, rate), Optional(450.f));
  const std::vector<float> tuned = autotune(x, rate, std::nullopt, 1.f, 0.f);
  EXPECT_EQ(tuned.size(), x.size());
  // The target of 440 Hz has a period of 100.2 samples, and the detector reads lag 100 as 441 Hz.
  EXPECT_THAT(detect_pitch_hz(tuned, rate), Optional(441.f)) << "A4, to the lag";
  // A retune time far longer than the take barely moves it.
  EXPECT_THAT(detect_pitch_hz(autotune(x, rate, std::nullopt, 1.f, 10000.f), rate),
              Optional(450.f));
  // Strength 0 is the plain resynthesis.
  const PitchMarks pm = pitch_marks(x, rate);
  // A ratio of 1 at each mark leaves the pitch alone. The output can still differ from the input,
  // so strength 0 is compared with a resynthesis and not with x.
  const std::vector<float> ones(pm.marks.size(), 1.f);
  EXPECT_EQ(autotune(x, rate, std::nullopt, 0.f, 0.f),
            psola_synth(x, pm.marks, pm.periods, ones, 1.f));
  // A negative strength is treated as 0 and does not push the pitch away from the note.
  EXPECT_EQ(autotune(x, rate, std::nullopt, -3.f, 0.f), autotune(x, rate, std::nullopt, 0.f, 0.f));
}

TEST(Autotune, CopiesWhatItCannotTune) {
  const std::vector<float> quiet(5000, 0.f);
  const std::vector<float> short_take = tone(450.f, 16000, 2047);
  // Silence has no marks to work from, the second take is too short, and a rate of 0 allows no lag
  // range. Each comes back unchanged.
  EXPECT_EQ(autotune(quiet, 16000, std::nullopt, 1.f, 0.f), quiet);
  EXPECT_EQ(autotune(short_take, 16000, std::nullopt, 1.f, 0.f), short_take);
  EXPECT_EQ(autotune(tone(450.f, 16000, 5000), 0, std::nullopt, 1.f, 0.f),
            tone(450.f, 16000, 5000));
}

TEST(TuneCorrection, ToTheNearestNoteOrScaleTone) {
  const auto c_major = korin_core::Scale::major(korin_core::PitchClass::C);
  struct Case {
    const char* name;
    float hz;
    float transposition;
    std::optional<korin_core::Scale> scale;
    float expected;
  };
  // The result is the whole shift from the sung pitch to the target, transposition included. 440
  // Hz is note 69; moved up by 1 it lands on A#, which C major lacks, and the tie between A and B
  // goes up to 71, so the shift is 2. A frequency of zero or below has no logarithm, so only the
  // transposition is returned.
  const std::vector<Case> cases = {
      {"450 Hz is 69.389", 450.f, 0.f, std::nullopt, -0.389f},
      {"in tune", 440.f, 0.f, std::nullopt, 0.f},
      {"an octave up", 440.f, 12.f, std::nullopt, 12.f},
      {"A# snaps up to B in C major", 466.1638f, 0.f, c_major, 1.f},
      {"transposed onto A# then snapped to B", 440.f, 1.f, c_major, 2.f},
      {"no frequency gives the transposition", 0.f, 3.f, c_major, 3.f},
      {"negative frequency too", -5.f, -2.f, std::nullopt, -2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(tune_correction_semitones(c.hz, c.transposition, c.scale), c.expected, 0.001f);
  }
}

TEST(VoiceFixture, SpokenTakeKeepsItsLengthThroughShiftAndAutotune) {
  const std::vector<float> voz = read_f32(KORIN_FIXTURES_DIR "/korin_synth/voz.f32");
  // At 16000 Hz this is 1.5 s of speech. The check also stops the test if the fixture could not be
  // read.
  ASSERT_EQ(voz.size(), 24000u);
  const PitchMarks pm = pitch_marks(voz, 16000);
  ASSERT_GT(pm.marks.size(), 20u) << "a voiced take has marks";
  for (auto [p, q] : {std::pair{5.f, 0.f}, {-7.f, -3.f}, {0.f, 4.f}}) {
    SCOPED_TRACE(p);
    const std::vector<float> y = psola_shift(voz, 16000, p, q);
    EXPECT_EQ(y.size(), voz.size());
    EXPECT_TRUE(all_finite(y));
    // Unusable input is returned as a copy, which would pass the length and finite checks, so the
    // output must also differ from the take.
    EXPECT_NE(y, voz);
  }
  const auto c_major = korin_core::Scale::major(korin_core::PitchClass::C);
  // The scale, full strength and a non-zero retune time are used together here, unlike in the
  // tests on plain tones.
  const std::vector<float> tuned = autotune(voz, 16000, c_major, 1.f, 20.f);
  EXPECT_EQ(tuned.size(), voz.size());
  EXPECT_TRUE(all_finite(tuned));
  EXPECT_NE(tuned, voz);
}

}  // namespace
}  // namespace korin_synth::voice
