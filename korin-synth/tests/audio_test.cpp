/*
 * Checks the sample buffer alone: building silence, counting frames and seconds, finding the peak
 * and scaling down a clipping signal. Each case builds a small buffer and reads back its fields or
 * samples. Comparisons are exact where the arithmetic is, and use a float tolerance where a
 * division may round.
 */
#include "korin_synth/audio.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/floats.hpp"

namespace {

using korin_synth::audio::AudioBuffer;

using korin_test::kNaN;

TEST(AudioBuffer, ConstructorsStoreAtLeastOneChannel) {
  const AudioBuffer mono = AudioBuffer::silence(8000, 3);
  EXPECT_EQ(mono, (AudioBuffer{{0.f, 0.f, 0.f}, 8000, 1}));

  const AudioBuffer stereo = AudioBuffer::silence_with_channels(44100, 4, 2);
  EXPECT_EQ(stereo.samples.size(), 8u);
  EXPECT_EQ(stereo.channels, 2);
  EXPECT_EQ(stereo.frames(), 4u);

  // Channels 0 is stored as 1, so 4 frames still hold 4 samples.
  const AudioBuffer none = AudioBuffer::silence_with_channels(44100, 4, 0);
  EXPECT_EQ(none.channels, 1);
  EXPECT_EQ(none.samples.size(), 4u);
}

TEST(AudioBuffer, FramesAndDuration) {
  struct Case {
    const char* what;
    std::size_t samples;
    std::uint32_t rate;
    std::uint16_t channels;
    std::size_t frames;
    float seconds;
  };
  // Seconds are whole frames over rate: 5 stereo samples make 2 frames, which last 1 s at rate 2.
  const Case cases[] = {
      {"a trailing partial frame is ignored", 5, 2, 2, 2, 1.f},
      {"one second of stereo", 88200, 44100, 2, 44100, 1.f},
      {"half a second of mono", 4000, 8000, 1, 4000, 0.5f},
      {"rate 0 has no duration", 10, 0, 1, 10, 0.f},
      {"hand-built channels 0: frames count every sample, no duration", 6, 48000, 0, 6, 0.f},
  };
  for (const Case& c : cases) {
    const AudioBuffer b{std::vector<float>(c.samples, 0.f), c.rate, c.channels};
    EXPECT_EQ(b.frames(), c.frames) << c.what;
    EXPECT_FLOAT_EQ(b.duration_seconds(), c.seconds) << c.what;
  }
}

TEST(AudioBuffer, PeakSkipsNaN) {
  EXPECT_EQ((AudioBuffer{{}, 1, 1}).peak(), 0.f);
  EXPECT_EQ((AudioBuffer{{0.2f, -0.7f, 0.5f}, 1, 1}).peak(), 0.7f);
  EXPECT_EQ((AudioBuffer{{kNaN, -0.3f, kNaN}, 1, 1}).peak(), 0.3f);
  EXPECT_EQ((AudioBuffer{{kNaN}, 1, 1}).peak(), 0.f);
}

TEST(AudioBuffer, NormalizesOnlyWhenClipping) {
  // A peak of exactly 1 still fits and must not be touched.
  AudioBuffer exact{{1.f, -0.5f}, 1, 1};
  exact.normalize_if_clipping();
  EXPECT_EQ(exact.samples, (std::vector<float>{1.f, -0.5f}));

  AudioBuffer quiet{{0.8f, -0.2f}, 1, 1};
  quiet.normalize_if_clipping();
  EXPECT_EQ(quiet.samples, (std::vector<float>{0.8f, -0.2f}));

  // Halving is exact in floats, so these samples compare with ==; a third is not, so the 3.f case
  // checks only the peak.
  AudioBuffer loud{{2.f, -1.f, 0.5f}, 1, 1};
  loud.normalize_if_clipping();
  EXPECT_EQ(loud.samples, (std::vector<float>{1.f, -0.5f, 0.25f}));

  AudioBuffer odd{{3.f, -1.f}, 1, 1};
  odd.normalize_if_clipping();
  EXPECT_FLOAT_EQ(odd.peak(), 1.f);
}

}  // namespace
