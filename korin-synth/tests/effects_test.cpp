/*
 * Checks the delay and reverb that rewrite an interleaved buffer in place, and the comb and
 * all-pass filters on their own. Most cases send in a single 1 and look for its echoes at the
 * exact frames where they must land. Others compare whole outputs, to show that out-of-range
 * settings act as the nearest limit, that channels do not leak into each other and that an effect
 * turned off changes nothing.
 */
#include "korin_synth/effects.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/floats.hpp"

namespace {

using korin_core::DelayParams;
using korin_core::ReverbParams;
using korin_synth::audio::AudioBuffer;
using namespace korin_synth::effects;

using korin_test::kNaN;

// Only the first channel of frame 0 is set, so frames must be at least 1. At the default rate a
// beat of 0.01 s is 10 frames.
AudioBuffer impulse(std::size_t frames, std::uint16_t channels, std::uint32_t rate = 1000) {
  AudioBuffer b = AudioBuffer::silence_with_channels(rate, frames, channels);
  b.samples[0] = 1.f;
  return b;
}

TEST(ScaledDelay, LengthsAtOtherRates) {
  struct Case {
    std::size_t at_44k1;
    std::uint32_t rate;
    std::size_t length;
  };
  // The length scales with the rate and rounds to the nearest frame: 1116 · 48000 / 44100 = 1214.7
  // gives 1215, and 441 at 22050 is 220.5 and gives 221. Rate 0 would give 0, but a line needs at
  // least one frame.
  const Case cases[] = {
      {1116, 44100, 1116}, {1116, 48000, 1215}, {1277, 48000, 1390}, {1422, 48000, 1548},
      {1557, 48000, 1695}, {556, 48000, 605},   {441, 48000, 480},   {441, 22050, 221},
      {441, 100, 1},       {441, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scaled_delay(c.at_44k1, c.rate), c.length) << c.at_44k1 << " at " << c.rate;
}

TEST(MasterDelay, LeavesTheBufferAloneWhenOff) {
  const AudioBuffer original = impulse(50, 2);
  // A delay that is not positive or a mix that is not above 0, NaN included, must leave each
  // sample bit for bit as it was.
  const DelayParams offs[] = {
      {.time_beats = 0.f, .feedback = 0.5f, .mix = 0.5f},
      {.time_beats = 1.f, .feedback = 0.5f, .mix = 0.f},
      {.time_beats = 1.f, .feedback = 0.5f, .mix = -1.f},
      {.time_beats = 1.f, .feedback = 0.5f, .mix = kNaN},
      {.time_beats = -2.f, .feedback = 0.5f, .mix = 0.5f},
  };
  for (const DelayParams& p : offs) {
    AudioBuffer b = original;
    apply_master_delay(b, 0.01f, p);
    EXPECT_EQ(b, original) << p.time_beats << " " << p.mix;
  }
  AudioBuffer short_one{{1.f}, 1000, 2};  // less than one frame
  apply_master_delay(short_one, 0.01f, {.time_beats = 1.f, .feedback = 0.f, .mix = 1.f});
  EXPECT_EQ(short_one.samples, std::vector<float>{1.f});
}

TEST(MasterDelay, EchoesWithClampedMixAndFeedback) {
  // 10 frames per beat; mix 3 acts as 1 (only the delayed signal), feedback 2 as 0.95.
  AudioBuffer b = impulse(40, 1);
  apply_master_delay(b, 0.01f, {.time_beats = 1.f, .feedback = 2.f, .mix = 3.f});
  std::vector<float> want(40, 0.f);
  // At mix 1 the dry impulse in frame 0 disappears, and each further trip round the 10-frame line
  // multiplies the echo by 0.95.
  want[10] = 1.f;
  want[20] = 0.95f;
  want[30] = 0.95f * 0.95f;
  EXPECT_EQ(b.samples, want);

  AudioBuffer half = impulse(30, 1);
  apply_master_delay(half, 0.01f, {.time_beats = 1.f, .feedback = kNaN, .mix = 0.5f});
  std::vector<float> dry_and_echo(30, 0.f);
  dry_and_echo[0] = 0.5f;
  dry_and_echo[10] = 0.5f;  // NaN feedback acts as 0: one echo only
  EXPECT_EQ(half.samples, dry_and_echo);
}

TEST(MasterDelay, ChannelsHaveTheirOwnLines) {
  AudioBuffer b = impulse(20, 2);  // left only
  apply_master_delay(b, 0.005f, {.time_beats = 1.f, .feedback = 0.f, .mix = 1.f});
  // 1000 Hz · 0.005 s is 5 frames, so the left echo sits at interleaved index 10. A line shared by
  // both channels would put some of it on the right.
  EXPECT_EQ(b.samples[2 * 5], 1.f);
  for (std::size_t f = 0; f < 20; ++f)
    EXPECT_EQ(b.samples[2 * f + 1], 0.f) << f;
}

TEST(MasterDelay, ALineLongerThanTheBufferOnlyDries) {
  // 0.001 BPM: one beat is 60000 s, far past the buffer's end.
  AudioBuffer b = impulse(1000, 2, 48000);
  // The line asked for is 48000 · 60000 · 4 = 11.52 billion frames, so no echo returns and only
  // the dry share, 1 - 0.25, is left.
  apply_master_delay(b, 60000.f, {.time_beats = 4.f, .feedback = 0.9f, .mix = 0.25f});
  EXPECT_EQ(b.samples[0], 0.75f);
  EXPECT_EQ(b.peak(), 0.75f);
}

TEST(CombAndAllPass, ImpulseResponses) {
  // The comb puts out what its line held before the new input goes in, so the 1 returns after 3
  // samples and, halved by the feedback, after 6.
  CombFilter comb = CombFilter::make(3, 0.5f, 0.f);
  std::vector<float> out;
  for (float x : {1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f})
    out.push_back(comb.process(x));
  EXPECT_EQ(out, (std::vector<float>{0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.5f}));

  // Damping 0.5 low-passes the loop: state = y/2 + state/2.
  CombFilter damped = CombFilter::make(1, 1.f, 0.5f);
  out.clear();
  for (float x : {1.f, 0.f, 0.f, 0.f})
    out.push_back(damped.process(x));
  EXPECT_EQ(out, (std::vector<float>{0.f, 1.f, 0.5f, 0.5f}));

  // The input comes out at once with its sign flipped; the stored copy returns after 2 samples
  // and, halved, after 4.
  AllPass ap = AllPass::make(2);
  out.clear();
  for (float x : {1.f, 0.f, 0.f, 0.f, 0.f})
    out.push_back(ap.process(x));
  EXPECT_EQ(out, (std::vector<float>{-1.f, 0.f, 1.f, 0.f, 0.5f}));
}

TEST(MasterReverb, FirstEchoArrivesAtTheShortestCombAtEveryRate) {
  for (const auto& [rate, first] :
       {std::pair<std::uint32_t, std::size_t>{44100, 1116}, {48000, 1215}}) {
    // Ten frames past the first echo is still before the next comb answers (1277 or 1390), so only
    // the shortest one is heard.
    AudioBuffer b = impulse(first + 10, 1, rate);
    apply_master_reverb(b, {.room_size = 0.5f, .damping = 0.5f, .mix = 1.f});
    for (std::size_t f = 0; f < first; ++f)
      ASSERT_EQ(b.samples[f], 0.f) << rate << " frame " << f;
    // The comb's 1 summed at a quarter, through both all-passes (−, then −).
    EXPECT_EQ(b.samples[first], 0.25f) << rate;
  }
}

TEST(MasterReverb, RoomSizeAndDampingAreClamped) {
  const auto tail = [](ReverbParams p) {
    // At 8 kHz the shortest comb is 202 frames, so 6000 frames let the sound go round it more than
    // 25 times and a small change in feedback or damping shows.
    AudioBuffer b = impulse(6000, 1, 8000);
    apply_master_reverb(b, p);
    return b.samples;
  };
  const auto room = [&](float size, float damping = 0.3f) {
    return tail({.room_size = size, .damping = damping, .mix = 0.7f});
  };
  EXPECT_EQ(room(1.f), room(7.f)) << "above 1 the feedback is 0.98, as at 1";
  EXPECT_EQ(room(-1.f), room(0.f)) << "below 0 the feedback is 0.7";
  EXPECT_EQ(room(kNaN), room(0.f));
  // These two guard the equalities around them, which would also hold if the room size were
  // ignored.
  EXPECT_NE(room(0.5f), room(0.f));
  EXPECT_NE(room(0.5f), room(1.f));
  EXPECT_EQ(room(0.5f, 3.f), room(0.5f, 1.f));
  EXPECT_EQ(room(0.5f, -3.f), room(0.5f, 0.f));
}

TEST(MasterReverb, EachChannelHasItsOwnFilters) {
  AudioBuffer mono{{}, 8000, 1};
  AudioBuffer stereo{{}, 8000, 2};
  for (int i = 0; i < 4000; ++i) {
    const float x = static_cast<float>((i * 37) % 101) / 101.f - 0.5f;
    mono.samples.push_back(x);
    stereo.samples.push_back(x);
    stereo.samples.push_back(x);
  }
  const ReverbParams p{.room_size = 0.9f, .damping = 0.2f, .mix = 0.4f};
  apply_master_reverb(mono, p);
  apply_master_reverb(stereo, p);
  // The mono run is the reference for both sides. Filters shared between the channels would
  // advance twice per frame and drift away from it.
  for (std::size_t f = 0; f < 4000; ++f) {
    ASSERT_EQ(stereo.samples[2 * f], mono.samples[f]) << f;
    ASSERT_EQ(stereo.samples[2 * f + 1], mono.samples[f]) << f;
  }
}

TEST(MasterReverb, LeavesTheBufferAloneWhenOff) {
  const AudioBuffer original = impulse(100, 2);
  for (float mix : {0.f, -0.5f, kNaN}) {
    AudioBuffer b = original;
    apply_master_reverb(b, {.room_size = 0.5f, .damping = 0.5f, .mix = mix});
    EXPECT_EQ(b, original) << mix;
  }
  AudioBuffer short_one{{1.f}, 44100, 2};
  apply_master_reverb(short_one, {.room_size = 0.5f, .damping = 0.5f, .mix = 1.f});
  EXPECT_EQ(short_one.samples, std::vector<float>{1.f});
}

}  // namespace
