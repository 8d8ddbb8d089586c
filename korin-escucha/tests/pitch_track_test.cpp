#include "korin_escucha/pitch_track.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "signals.hpp"

namespace {

using namespace korin_escucha;
using escucha_test::clip;
using escucha_test::sine;
using korin_core::Pitch;
using korin_core::ScoreNote;

TEST(Tararear, SineBecomesOneNote) {
  // 96 frames of 10 ms, all voiced at 57; 0.96 s at 120 BPM; mean RMS 0.0707 × 508 = 35.9.
  const auto notes = tararear_a_notas(clip(sine(220.f, 0.1f, 44100, 44100), 44100), 120.f);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].pitch.number, 57);
  EXPECT_FLOAT_EQ(notes[0].start, 0.f);
  EXPECT_FLOAT_EQ(notes[0].duration, 1.92f);
  EXPECT_EQ(notes[0].velocity, 35);

  const auto loud = tararear_a_notas(clip(sine(220.f, 0.5f, 44100, 44100), 44100), 120.f);
  ASSERT_EQ(loud.size(), 1u);
  EXPECT_EQ(loud[0].velocity, 127);

  // At 60 BPM a beat is a second: the same frames last 0.96 beats.
  const auto slow = tararear_a_notas(clip(sine(220.f, 0.1f, 44100, 44100), 44100), 60.f);
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_FLOAT_EQ(slow[0].duration, 0.96f);
}

TEST(Tararear, FramesAndWindowsFollowTheRate) {
  // 16000 Hz: hop 160, window 2048. 96000 Hz: hop 960, window 3840.
  struct Case {
    std::uint32_t rate;
    std::size_t samples, frames;
  };
  const Case cases[] = {{16000, 16000, 88}, {96000, 96000, 97}, {8000, 8000, 75}};
  for (const Case& c : cases) {
    const auto notes = tararear_a_notas(clip(sine(330.f, 0.2f, c.rate, c.samples), c.rate), 60.f);
    ASSERT_EQ(notes.size(), 1u) << c.rate;
    EXPECT_EQ(notes[0].pitch.number, 64) << c.rate;
    EXPECT_NEAR(notes[0].duration, static_cast<float>(c.frames) * 0.01f, 1e-5f) << c.rate;
  }
}

TEST(Tararear, NoNotes) {
  const std::vector<float> tone = sine(220.f, 0.3f, 16000, 16000);
  struct Case {
    const char* what;
    korin_core::AudioClip clip;
    float tempo;
  };
  const Case cases[] = {
      {"tempo 0", clip(tone, 16000), 0.f},
      {"tempo negative", clip(tone, 16000), -120.f},
      {"tempo NaN", clip(tone, 16000), std::numeric_limits<float>::quiet_NaN()},
      {"rate 0", clip(tone, 0), 120.f},
      {"under 50 ms", clip(std::vector<float>(tone.begin(), tone.begin() + 799), 16000), 120.f},
      // Long enough for the length test, too short for one 2048-sample window.
      {"800 samples at 16000 Hz", clip(std::vector<float>(tone.begin(), tone.begin() + 800), 16000),
       120.f},
      {"2047 samples at 16000 Hz",
       clip(std::vector<float>(tone.begin(), tone.begin() + 2047), 16000), 120.f},
      {"silence", clip(std::vector<float>(16000, 0.f), 16000), 120.f},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(tararear_a_notas(c.clip, c.tempo).empty()) << c.what;
}

TEST(Tararear, TwoHeldPitchesInTurn) {
  std::vector<float> x = sine(escucha_test::hz(57), 0.2f, 16000, 8000);
  const std::vector<float> e = sine(escucha_test::hz(64), 0.2f, 16000, 8000);
  x.insert(x.end(), e.begin(), e.end());
  const auto notes = tararear_a_notas(clip(x, 16000), 120.f);
  // Windows holding both A3 (220 Hz) and E4 (330 Hz) repeat at their common period, 110 Hz:
  // A2 (45) sounds between the two.
  ASSERT_EQ(notes.size(), 3u);
  const std::uint8_t pitches[] = {57, 45, 64};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(notes[i].pitch.number, pitches[i]) << i;
    if (i > 0) {
      EXPECT_FLOAT_EQ(notes[i].start, notes[i - 1].start + notes[i - 1].duration);
    }
  }
  EXPECT_FLOAT_EQ(notes[0].start, 0.f);
  // The last window ends at the clip's end: 16000 − 2048 samples of frame starts, + one hop.
  EXPECT_NEAR(notes[2].start + notes[2].duration, 1.76f, 1e-5f);
}

TEST(Tararear, NonFiniteSamplesReadAsZero) {
  std::vector<float> dirty = sine(220.f, 0.2f, 16000, 16000);
  std::vector<float> clean = dirty;
  for (std::size_t i = 3000; i < 3010; ++i) {
    dirty[i] =
        i % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    clean[i] = 0.f;
  }
  const auto notes = tararear_a_notas(clip(dirty, 16000), 120.f);
  EXPECT_EQ(notes, tararear_a_notas(clip(clean, 16000), 120.f));
  ASSERT_FALSE(notes.empty());
  for (const ScoreNote& n : notes)
    EXPECT_EQ(n.pitch.number, 57);
}

}  // namespace
