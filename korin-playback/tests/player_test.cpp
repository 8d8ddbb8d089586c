/*
 * Drives a Player over a fake output device, with no device thread or sound card. Commands such as
 * play, mix and stop are queued by the player and change the sound when the test pulls a block, so
 * the order of commands and pulls decides what is heard. The playing flag changes at once on play
 * and stop, and the pulled blocks then update it together with the position. Ramp buffers let the
 * output be read back as frame indices, and captured lines check the printed messages.
 */
#include "korin_playback/player.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plat/sys/diag.hpp"
#include "support.hpp"

namespace korin_playback {
namespace {

using namespace testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;

// The tests compare these texts whole, so a change of wording in the player has to be repeated
// here.
constexpr const char* kPlayFull = "korin-playback · canal de órdenes saturado, play descartado";
constexpr const char* kMixFull = "korin-playback · canal de órdenes saturado, mezcla descartada";
constexpr const char* kGone = "korin-playback · audio thread desconectado";

// Members are built in declaration order, and the order matters: the host must exist before
// Player::open, and opening the player is what creates the stream that the device handle is taken
// from.
struct Rig {
  FakeHost host;
  Player player;
  FakeStream device;

  explicit Rig(std::uint16_t channels, SampleFormat format = SampleFormat::F32)
      : host(output_host(channels, format)),
        player(*Player::open(host)),
        device(*host.output_stream()) {}

  std::vector<float> pull(std::size_t samples) { return *device.pull<float>(samples); }
};

// Played frame values of a ramp back to frame indices.
std::vector<int> frames_of(const std::vector<float>& played) {
  // Ramp frames are 0.01 apart, so frame 7 plays as about 0.07 and reads back as 7. Rounding
  // absorbs the float error that a plain cast could turn into 6. Silence also reads as 0, the same
  // as frame 0.
  std::vector<int> out;
  for (float x : played)
    out.push_back(static_cast<int>(std::lround(x * 100.f)));
  return out;
}

TEST(PlayerOpen, ErrorsAndTheirTexts) {
  using plat::audio_io::Error;
  struct Case {
    const char* name;
    plat::audio_io::FakeHostSetup setup;
    std::string text;
  };
  // Ordered by the step of opening that fails: finding the device, reading its configuration,
  // accepting the format, building the stream and starting it. Only the missing device has a text
  // without the backend prefix.
  const std::vector<Case> cases = {
      {"no device", {.output = std::nullopt}, "no hay dispositivo de audio de salida"},
      {"no configuration",
       {.output = FakeDeviceSetup{.config = std::unexpected(Error{"sin formato"})}},
       "backend de audio: sin formato"},
      {"unsupported format",
       {.output = FakeDeviceSetup{.config = StreamConfig{2, 48000, SampleFormat::I32}}},
       "backend de audio: formato I32 no soportado"},
      {"F64 too",
       {.output = FakeDeviceSetup{.config = StreamConfig{2, 48000, SampleFormat::F64}}},
       "backend de audio: formato F64 no soportado"},
      {"build error",
       {.output = FakeDeviceSetup{.build_error = Error{"ocupado"}}},
       "backend de audio: ocupado"},
      {"start error",
       {.output = FakeDeviceSetup{.play_error = Error{"no arranca"}}},
       "backend de audio: no arranca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host(c.setup);
    auto opened = Player::open(host);
    ASSERT_FALSE(opened);
    EXPECT_EQ(to_string(opened.error()), c.text);
  }
}

TEST(PlayerOpen, TakesTheDeviceConfigurationAndStartsIdle) {
  Rig rig(4, SampleFormat::U16);
  EXPECT_EQ(rig.player.channels(), 4);
  EXPECT_EQ(rig.player.sample_rate(), 48000u);
  EXPECT_TRUE(rig.device.started());
  EXPECT_FALSE(rig.player.is_playing());
  // Silence in unsigned 16-bit samples is the midpoint 32768, not 0.
  EXPECT_EQ(*rig.device.pull<std::uint16_t>(4), std::vector<std::uint16_t>(4, 32768));
  EXPECT_FALSE(rig.player.roto());
}

TEST(Player, PlayPublishesAtOnceAndTheCallbackEndsIt) {
  Rig rig(1);
  rig.player.play_from(ramp(10), 3);
  EXPECT_TRUE(rig.player.is_playing());
  // No block has been pulled yet, so this is the start frame published by play_from itself.
  EXPECT_EQ(rig.player.position_frames(), 3u);
  EXPECT_THAT(frames_of(rig.pull(4)), ElementsAre(3, 4, 5, 6));
  EXPECT_TRUE(rig.player.is_playing());
  EXPECT_EQ(rig.player.position_frames(), 7u);
  // Buffer and device both have one channel, so samples and frames count the same here.
  EXPECT_EQ(rig.player.position_samples(), 7u);
  EXPECT_FLOAT_EQ(rig.player.position_seconds(), 7.f / 48000.f);
  // Three frames are left for a block of five. The rest is filled with silence, and the same block
  // clears the flag and the position.
  EXPECT_THAT(frames_of(rig.pull(5)), ElementsAre(7, 8, 9, 0, 0));
  EXPECT_FALSE(rig.player.is_playing());
  EXPECT_EQ(rig.player.position_frames(), 0u);
}

TEST(Player, StartAndLoopRegions) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    PlayOptions options;
    std::vector<int> frames;  // of the first callback, 8 device frames, 6-frame ramp
    bool playing_after;
  };
  using Region = std::pair<std::uint64_t, std::uint64_t>;
  // A region's end is exclusive, so 2..5 repeats frames 2, 3 and 4. A start past the region's end
  // goes to the region's first frame, while a start before it plays the lead-in once. An empty
  // region, or one that ends beyond the buffer, is ignored as a loop and the buffer plays once.
  const std::vector<Case> cases = {
      {"loop 2..5 on one channel", 1, {Region{2, 5}, 2}, {2, 3, 4, 2, 3, 4, 2, 3}, true},
      {"loop 2..5 on two channels", 2, {Region{2, 5}, 2}, {2, 3, 4, 2, 3, 4, 2, 3}, true},
      {"loop 2..5 on four channels", 4, {Region{2, 5}, 2}, {2, 3, 4, 2, 3, 4, 2, 3}, true},
      {"start after the loop wraps at once", 1, {Region{1, 3}, 5}, {1, 2, 1, 2, 1, 2, 1, 2}, true},
      {"loop to the very end", 1, {Region{4, 6}, 0}, {0, 1, 2, 3, 4, 5, 4, 5}, true},
      {"end beyond the buffer: played once", 1, {Region{2, 7}, 2}, {2, 3, 4, 5, 0, 0, 0, 0}, false},
      {"start equal to end: played once", 1, {Region{3, 3}, 0}, {0, 1, 2, 3, 4, 5, 0, 0}, false},
      {"start beyond the buffer: silence", 1, {std::nullopt, 99}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.channels);
    rig.player.play_with(ramp(6), c.options);
    // The requested start is published unchanged, even 99 for a buffer of 6 frames; only the
    // callback finds out that nothing is there.
    EXPECT_EQ(rig.player.position_frames(), c.options.start);
    // Eight device frames for each layout, so the expected frame lists don't depend on the channel
    // count.
    const std::vector<float> played = rig.pull(8u * c.channels);
    std::vector<float> left;
    for (std::size_t i = 0; i < played.size(); i += c.channels) {
      // A mono buffer must reach each device channel with the same value; after that check one
      // channel is enough to compare frames.
      for (std::size_t j = 0; j < c.channels; ++j)
        ASSERT_EQ(played[i + j], played[i]);
      left.push_back(played[i]);
    }
    EXPECT_EQ(frames_of(left), c.frames);
    EXPECT_EQ(rig.player.is_playing(), c.playing_after);
    if (!c.playing_after) {
      EXPECT_EQ(rig.player.position_frames(), 0u);
    }
  }
}

TEST(Player, PlayLoopRunsUntilStop) {
  Rig rig(1);
  rig.player.play_loop(ramp(8), 2, 5);
  EXPECT_THAT(frames_of(rig.pull(4)), ElementsAre(2, 3, 4, 2));
  EXPECT_THAT(frames_of(rig.pull(4)), ElementsAre(3, 4, 2, 3));
  // Eight frames were played from 2 in a loop of three: 8 mod 3 is 2, so the next frame is 2 + 2 =
  // 4.
  EXPECT_EQ(rig.player.position_frames(), 4u);
  rig.player.stop();
  EXPECT_FALSE(rig.player.is_playing());
  // The flag fell at once, but the queued stop is taken by this pull, which gives silence and
  // leaves the position at 0.
  EXPECT_THAT(frames_of(rig.pull(2)), ElementsAre(0, 0));
  EXPECT_EQ(rig.player.position_frames(), 0u);
  EXPECT_FALSE(rig.player.is_playing());
}

TEST(Player, StopWhileIdleStaysIdle) {
  Rig rig(2);
  plat::sys::CapturedLines lines;
  rig.player.stop();
  EXPECT_EQ(rig.pull(4), std::vector<float>(4, 0.f));
  EXPECT_FALSE(rig.player.is_playing());
  EXPECT_TRUE(lines.texts().empty());
}

TEST(Player, FullQueueDropsTheSeventeenthCommand) {
  Rig rig(1);
  plat::sys::CapturedLines lines;
  // Nothing is pulled between these plays, so all sixteen stay queued and fill the channel without
  // a message.
  for (int i = 0; i < 16; ++i)
    rig.player.play_from(ramp(20), static_cast<std::uint64_t>(i));
  EXPECT_TRUE(lines.texts().empty());
  EXPECT_TRUE(rig.player.is_playing());
  // With the queue full, this play and the mix after it are each dropped with a line of their own.
  rig.player.play_from(ramp(20), 16);
  rig.player.mix(ramp(3));
  rig.player.stop();  // silently lost too
  EXPECT_THAT(lines.lines(),
              ElementsAre(plat::sys::CapturedLines::Line{plat::sys::Stream::Err, kPlayFull},
                          plat::sys::CapturedLines::Line{plat::sys::Stream::Err, kMixFull}));
  // stop clears the flag itself, before and apart from its command, so the flag falls even though
  // the command was lost.
  EXPECT_FALSE(rig.player.is_playing());
  // The callback still takes the sixteen queued plays: the last one sounds.
  EXPECT_THAT(frames_of(rig.pull(2)), ElementsAre(15, 16));
  // Taking the queued plays raises the flag again. The last of them began at frame 15, and two
  // pulled frames bring the position to 17.
  EXPECT_TRUE(rig.player.is_playing());
  EXPECT_EQ(rig.player.position_frames(), 17u);
}

TEST(Player, GoneCallbackSide) {
  Rig rig(2);
  // Destroying the callbacks takes away the receiving end of the command queue, so later commands
  // have nowhere to go.
  rig.device.drop_callbacks();
  plat::sys::CapturedLines lines;
  rig.player.play(ramp(4));
  EXPECT_FALSE(rig.player.is_playing());
  rig.player.mix(ramp(4));
  rig.player.stop();
  // Only play prints the line; the mix and the stop that follow add nothing.
  EXPECT_EQ(lines.texts(), std::vector<std::string>{kGone});
}

// Each voice has its own level, so the sum shows which one was dropped: losing the newest instead
// would give 0.36, not 0.44.
TEST(Player, NinthVoiceDropsTheOldest) {
  Rig rig(2);
  for (int k = 1; k <= 9; ++k)
    rig.player.mix(mono(std::vector<float>(4, 0.01f * static_cast<float>(k))));
  EXPECT_FALSE(rig.player.is_playing()) << "voices leave the main playback alone";
  // Voices 2..9 sound: 0.44, where all nine would give 0.45.
  EXPECT_THAT(rig.pull(2), Pointwise(FloatNear(1e-6f), {0.44f, 0.44f}));
}

TEST(Player, VoicesAddToTheMainBufferAndEndOnTheirOwn) {
  Rig rig(2);
  rig.player.play(stereo({0.1f, 0.2f, 0.1f, 0.2f, 0.1f, 0.2f}));
  rig.player.mix(mono({0.3f}));
  rig.player.mix(stereo({0.f, 0.25f, 0.f, 0.25f}));
  // The first frame sums all three sources: left 0.1 + 0.3, right 0.2 + 0.3 + 0.25. The second has
  // lost the one-frame voice, the third has only the main buffer and the fourth is silent. The
  // sums stay below 0.9, where clipping would begin to change them.
  EXPECT_THAT(rig.pull(8),
              Pointwise(FloatNear(1e-6f), {0.4f, 0.75f, 0.1f, 0.45f, 0.1f, 0.2f, 0.f, 0.f}));
  EXPECT_FALSE(rig.player.is_playing());
  // A voice needs no main playback to be heard.
  rig.player.mix(mono({0.25f}));
  EXPECT_THAT(rig.pull(4), ElementsAre(0.25f, 0.25f, 0.f, 0.f));
}

TEST(Player, SoftClip) {
  struct Case {
    float in;
    float out;
  };
  // Values up to 0.9 pass unchanged. Above that the table fits 0.9 + 0.1 * e / (e + 0.1), where e
  // is the excess over 0.9 and the sign is kept: 2.0 has e = 1.1, which gives 0.9916667.
  const std::vector<Case> cases = {
      {0.5f, 0.5f},         {0.9f, 0.9f},     {1.0f, 0.95f},      {2.0f, 0.9916667f},
      {-2.0f, -0.9916667f}, {-0.25f, -0.25f}, {1000.f, 0.99999f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    Rig rig(2);
    rig.player.play(mono({c.in}));
    const std::vector<float> played = rig.pull(2);
    EXPECT_NEAR(played[0], c.out, 1e-6f);
    EXPECT_EQ(played[0], played[1]);
    // The curve nears 1 without reaching it, even for an input of 1000.
    EXPECT_LT(std::abs(played[0]), 1.f);
  }
}

TEST(Player, DeviceChannelLayouts) {
  struct Case {
    const char* name;
    std::uint16_t channels;
    std::size_t samples;  // pulled
    std::vector<float> expected;
  };
  // The clip comes before the down-mix: averaging first would turn 1.0 and 0 into 0.5, which needs
  // no clipping, instead of 0.475. Pulling 3 samples on two channels leaves half a frame, whose
  // single sample gets (0.25 + 0) / 2 = 0.125.
  const std::vector<Case> cases = {
      // Left is soft-clipped to 0.95, then averaged with right.
      {"one channel", 1, 2, {0.475f, 0.125f}},
      {"two channels", 2, 4, {0.95f, 0.f, 0.25f, 0.f}},
      {"four channels repeat the pair", 4, 8, {0.95f, 0.f, 0.95f, 0.f, 0.25f, 0.f, 0.25f, 0.f}},
      {"a lone last sample gets the mean", 2, 3, {0.95f, 0.f, 0.125f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.channels);
    rig.player.play(stereo({1.0f, 0.f, 0.25f, 0.f}));
    EXPECT_THAT(rig.pull(c.samples), Pointwise(FloatNear(1e-6f), c.expected));
  }
}

TEST(Player, IntegerDeviceConversions) {
  struct Case {
    float in;
    std::int16_t i16;
    std::uint16_t u16;
  };
  // The clipped value is multiplied by 32768 and cut toward zero, and U16 is the I16 result plus
  // 32768. For -1 the clip gives -0.95, then -31129.6, so -31129 and 1639. An input of 0.00002
  // scales to about 0.66 and becomes 0.
  const std::vector<Case> cases = {
      {0.f, 0, 32768},      {0.5f, 16384, 49152}, {-0.5f, -16384, 16384}, {0.9f, 29491, 62259},
      {-1.f, -31129, 1639}, {0.00002f, 0, 32768}, {-0.00002f, 0, 32768},  {2.f, 32494, 65262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // A stream's format is fixed when it is opened, so each format needs its own rig.
    Rig i16(1, SampleFormat::I16);
    i16.player.play(mono({c.in}));
    EXPECT_EQ(i16.device.pull<std::int16_t>(1)->front(), c.i16);
    Rig u16(1, SampleFormat::U16);
    u16.player.play(mono({c.in}));
    EXPECT_EQ(u16.device.pull<std::uint16_t>(1)->front(), c.u16);
  }
}

TEST(Player, FramesDeCountsTheBuffersOwnFrames) {
  for (int channels : {1, 2, 4}) {
    Rig rig(static_cast<std::uint16_t>(channels));
    // Twelve interleaved stereo samples are 6 frames, whatever the device's channel count.
    EXPECT_EQ(rig.player.frames_de(stereo(std::vector<float>(12, 0.f))), 6u);
    EXPECT_EQ(rig.player.frames_de(mono(std::vector<float>(5, 0.f))), 5u);
  }
}

TEST(Player, StreamErrorsAreReportedOnceAMinute) {
  Rig rig(2);
  plat::sys::CapturedLines lines;
  rig.device.fail("underrun");
  // Falls in the same minute as the first failure, so it is counted but not printed.
  rig.device.fail("underrun");
  EXPECT_EQ(lines.texts(), std::vector<std::string>{"korin-playback · stream error: underrun"});
  EXPECT_TRUE(rig.player.roto());
  // An error marks the player as roto without stopping the stream or refusing new commands.
  rig.player.play(ramp(2));
  EXPECT_THAT(frames_of(rig.pull(4)), ElementsAre(0, 0, 1, 1)) << "playback goes on";
}

TEST(Player, DroppingThePlayerStopsTheStream) {
  FakeHost host = output_host(2);
  {
    // The inner scope destroys the player while its buffer is still waiting; the host outlives it
    // so that the stream can be inspected.
    Player player = *Player::open(host);
    player.play(ramp(100));
  }
  EXPECT_TRUE(host.output_stream()->closed());
}

}  // namespace
}  // namespace korin_playback
