/*
 * Drives a Recorder over a fake input device. Each pushed block is mixed down to mono and added to
 * the take, and its peak becomes the level. The tests read captured, seconds and level between
 * pushes, then finish consumes the recorder and hands back the samples with the device rate.
 */
#include "korin_playback/recorder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plat/sys/diag.hpp"
#include "support.hpp"

namespace korin_playback::recorder {
namespace {

using namespace korin_playback::testing;
using ::testing::ElementsAre;

// The recorder must start before the device handle is taken, because starting it creates the input
// stream; the member order ensures this.
struct Rig {
  FakeHost host;
  Recorder recorder;
  FakeStream device;

  explicit Rig(std::uint16_t channels, SampleFormat format = SampleFormat::F32)
      : host(input_host(channels, format)),
        recorder(*Recorder::start(host)),
        device(*host.input_stream()) {}

  template <class T>
  void push(std::vector<T> block) {
    // A failed ASSERT here leaves only this helper, not the calling test, which then runs on.
    ASSERT_TRUE(device.push(std::span<const T>(block)));
  }
};

TEST(RecorderStart, ErrorsAndTheirTexts) {
  using plat::audio_io::Error;
  struct Case {
    const char* name;
    plat::audio_io::FakeHostSetup setup;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no device", {.input = std::nullopt}, "no hay dispositivo de captura (micrófono)"},
      {"no configuration",
       {.input = FakeDeviceSetup{.config = std::unexpected(Error{"sin formato"})}},
       "backend de captura: sin formato"},
      {"unsupported format",
       {.input = FakeDeviceSetup{.config = StreamConfig{1, 48000, SampleFormat::U8}}},
       "backend de captura: formato U8 no soportado"},
      {"build error",
       {.input = FakeDeviceSetup{.build_error = Error{"ocupado"}}},
       "backend de captura: ocupado"},
      {"start error",
       {.input = FakeDeviceSetup{.play_error = Error{"no arranca"}}},
       "backend de captura: no arranca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host(c.setup);
    auto started = Recorder::start(host);
    ASSERT_FALSE(started);
    EXPECT_EQ(to_string(started.error()), c.text);
  }
}

TEST(Recorder, FinishRightAfterStartGivesAnEmptyTakeAtTheDeviceRate) {
  Rig rig(2);
  EXPECT_EQ(rig.recorder.level(), 0.f);
  EXPECT_EQ(rig.recorder.seconds(), 0.f);
  // finish may only be called on an rvalue here, hence the move. The separate device handle still
  // shows that the stream was closed.
  auto [samples, rate] = std::move(rig.recorder).finish();
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(rate, 48000u);
  EXPECT_TRUE(rig.device.closed());
}

TEST(Recorder, StereoBlocksAreDownMixed) {
  Rig rig(2);
  // The frames become (0.5 + 0.3) / 2 = 0.4 and -1.0; the level is the largest magnitude after the
  // mix, so 1.0.
  rig.push<float>({0.5f, 0.3f, -1.0f, -1.0f});
  EXPECT_EQ(rig.recorder.captured(), 2u);
  EXPECT_EQ(rig.recorder.level(), 1.0f);
  // A short last run is divided by the channel count, not by its own length.
  rig.push<float>({0.2f, 0.2f, 0.6f});
  EXPECT_EQ(rig.recorder.captured(), 4u);
  // The level covers the newest block alone: the earlier peak of 1.0 is gone, and the short run
  // gives 0.6 / 2 = 0.3.
  EXPECT_FLOAT_EQ(rig.recorder.level(), 0.3f);
  rig.push<float>({});
  EXPECT_EQ(rig.recorder.level(), 0.f) << "an empty block publishes 0";
  auto [samples, rate] = std::move(rig.recorder).finish();
  EXPECT_THAT(samples, ElementsAre(0.4f, -1.0f, 0.2f, 0.3f));
}

TEST(Recorder, IntegerSamplesAndWideDevices) {
  {
    Rig rig(1, SampleFormat::I16);
    // Division by 32768 maps the lowest value to exactly -1 and leaves the highest just under 1.
    rig.push<std::int16_t>({-32768, 0, 16384, 32767});
    EXPECT_THAT(std::move(rig.recorder).finish().first,
                ElementsAre(-1.f, 0.f, 0.5f, 32767.f / 32768.f));
  }
  {
    Rig rig(1, SampleFormat::U16);
    // Unsigned samples are centred first: 49152 - 32768 = 16384, which is 0.5.
    rig.push<std::uint16_t>({32768, 0, 65535, 49152});
    EXPECT_THAT(std::move(rig.recorder).finish().first,
                ElementsAre(0.f, -1.f, 32767.f / 32768.f, 0.5f));
  }
  {
    Rig rig(4);
    rig.push<float>({0.1f, 0.2f, 0.3f, 0.4f});
    // All four channels count equally: their sum of 1.0 is shared by 4.
    EXPECT_THAT(std::move(rig.recorder).finish().first, ElementsAre(1.0f * 0.25f));
  }
}

TEST(Recorder, LevelSkipsNaN) {
  Rig rig(1);
  // NaN comes first, so a peak that once took it up would show. It is left out of the level but
  // still counted as a captured frame.
  rig.push<float>({std::numeric_limits<float>::quiet_NaN(), -0.25f});
  EXPECT_EQ(rig.recorder.level(), 0.25f);
  EXPECT_EQ(rig.recorder.captured(), 2u);
}

TEST(Recorder, SecondsFollowTheDeviceRate) {
  Rig rig(1);
  rig.push<float>(std::vector<float>(48000, 0.f));
  EXPECT_EQ(rig.recorder.seconds(), 1.0f);
  rig.push<float>(std::vector<float>(24000, 0.f));
  // 72000 frames at 48000 Hz are 1.5 s, which a float holds exactly, so plain equality works.
  EXPECT_EQ(rig.recorder.seconds(), 1.5f);
  EXPECT_EQ(std::move(rig.recorder).finish().first.size(), 72000u);
}

TEST(Recorder, StreamErrorsAreReportedUnderTheirLabel) {
  Rig rig(1);
  plat::sys::CapturedLines lines;
  rig.device.fail("overrun");
  rig.device.fail("overrun");
  EXPECT_EQ(lines.texts(),
            std::vector<std::string>{"korin-playback · record stream error: overrun"});
  rig.push<float>({0.5f});
  EXPECT_EQ(rig.recorder.captured(), 1u) << "errors never stop the recorder";
}

}  // namespace
}  // namespace korin_playback::recorder
