/*
 * Drives a fake audio host without hardware: a test scripts the devices, builds streams through
 * the device interface, then plays the sound card's part by hand. Each built stream is seen from
 * two sides. The pointer from the build call owns it, starts it and closes it on destruction,
 * while the handle from the host pulls, pushes, reports failures or drops callbacks. Data flows
 * only after play() succeeds and only in the sample format the stream was built with.
 */
#include "plat/audio_io/fake.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace plat::audio_io {
namespace {

// Uses EXPECT because ASSERT needs a function returning void. A failed build therefore marks the
// test as failed and yields null, but the host must have an output device, since it is
// dereferenced either way.
std::unique_ptr<Stream> build_output(FakeHost& host, const StreamConfig& config,
                                     OutputCallback data, ErrorCallback error = nullptr) {
  auto device = host.default_output_device();
  EXPECT_TRUE(device);
  auto stream = device->build_output_stream(config, std::move(data), std::move(error));
  EXPECT_TRUE(stream.has_value());
  return stream ? std::move(*stream) : nullptr;
}

TEST(FakeHost, DevicesAndConfigurationsAreTheChosenOnes) {
  FakeHost none({.output = std::nullopt, .input = std::nullopt});
  EXPECT_EQ(none.default_output_device(), nullptr);
  EXPECT_EQ(none.default_input_device(), nullptr);

  // The input device exists here but its configuration query fails, unlike the absent devices
  // above.
  FakeHost host({.output = FakeDeviceSetup{.config = StreamConfig{4, 44100, SampleFormat::I16}},
                 .input = FakeDeviceSetup{.config = std::unexpected(Error{"sin config"})}});
  EXPECT_EQ(host.default_output_device()->default_output_config(),
            (StreamConfig{4, 44100, SampleFormat::I16}));
  EXPECT_EQ(host.default_input_device()->default_input_config(),
            std::unexpected(Error{"sin config"}));
  EXPECT_FALSE(host.output_stream());
}

TEST(FakeHost, BuildAndPlayFailures) {
  struct Case {
    const char* name;
    FakeDeviceSetup setup;
    SampleFormat format;
    std::optional<std::string> build_error;
    std::optional<std::string> play_error;
  };
  // Fields left out of a setup keep their defaults. The last row also asks for U16, so it shows
  // that this format builds and that only play() fails.
  const std::vector<Case> cases = {
      {"fine", {}, SampleFormat::F32, {}, {}},
      {"unsupported format", {}, SampleFormat::I32, "formato I32 no soportado", {}},
      {"build error", {.build_error = Error{"ocupado"}}, SampleFormat::F32, "ocupado", {}},
      {"play error", {.play_error = Error{"parado"}}, SampleFormat::U16, {}, "parado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host({.output = c.setup});
    // Called directly because build_output() would fail the rows that expect an error.
    auto built = host.default_output_device()->build_output_stream(
        StreamConfig{2, 48000, c.format}, [](OutputData) {}, nullptr);
    if (c.build_error) {
      ASSERT_FALSE(built);
      EXPECT_EQ(built.error().text, *c.build_error);
      continue;
    }
    ASSERT_TRUE(built);
    auto played = (*built)->play();
    EXPECT_EQ(played.has_value(), !c.play_error);
    if (c.play_error) {
      EXPECT_EQ(played.error().text, *c.play_error);
    }
    EXPECT_EQ(host.output_stream()->started(), !c.play_error);
  }
}

TEST(FakeStream, PullRunsTheCallbackInTheStreamFormatOnly) {
  FakeHost host;
  int calls = 0;
  auto stream = build_output(host, {2, 48000, SampleFormat::I16}, [&](OutputData data) {
    ++calls;
    auto out = std::get<std::span<std::int16_t>>(data);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(i);
  });
  // Held by value so that it can still be questioned after stream.reset() has destroyed the owning
  // side.
  FakeStream fake = *host.output_stream();
  EXPECT_FALSE(fake.pull<std::int16_t>(4)) << "not started";
  ASSERT_TRUE(stream->play());
  // The argument counts samples, not frames: with two channels, 3 still gives three values,
  // numbered by the callback.
  EXPECT_EQ(fake.pull<std::int16_t>(3), (std::vector<std::int16_t>{0, 1, 2}));
  EXPECT_FALSE(fake.pull<float>(3)) << "wrong format";
  EXPECT_EQ(calls, 1);
  stream.reset();
  EXPECT_TRUE(fake.closed());
  EXPECT_FALSE(fake.pull<std::int16_t>(3));
  EXPECT_EQ(calls, 1);
}

TEST(FakeStream, PushFeedsTheInputAndFailFeedsTheErrorCallback) {
  FakeHost host;
  std::vector<float> got;
  std::vector<std::string> errors;
  auto device = host.default_input_device();
  auto stream = *device->build_input_stream(
      {1, 48000, SampleFormat::F32},
      [&](InputData data) {
        auto in = std::get<std::span<const float>>(data);
        got.insert(got.end(), in.begin(), in.end());
      },
      [&](std::string_view text) { errors.emplace_back(text); });
  ASSERT_TRUE(stream->play());
  FakeStream fake = *host.input_stream();
  const std::vector<float> block = {0.25f, -0.5f};
  EXPECT_TRUE(fake.push(std::span<const float>(block)));
  // A U16 block must be refused before the callback, where std::get for float would throw on it.
  const std::vector<std::uint16_t> wrong = {1};
  EXPECT_FALSE(fake.push(std::span<const std::uint16_t>(wrong)));
  fake.fail("sobrecarga");
  EXPECT_EQ(got, block);
  EXPECT_EQ(errors, std::vector<std::string>{"sobrecarga"});
}

TEST(FakeStream, DroppedCallbacksReleaseWhatTheyHold) {
  FakeHost host;
  auto held = std::make_shared<int>(7);
  // Once the lambda has taken the pointer, only the callback keeps the int alive, so expiry proves
  // that the callback was destroyed.
  std::weak_ptr<int> watch = held;
  auto stream =
      build_output(host, {2, 48000, SampleFormat::F32}, [held = std::move(held)](OutputData) {});
  ASSERT_TRUE(stream->play());
  EXPECT_FALSE(watch.expired());
  host.output_stream()->drop_callbacks();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(host.output_stream()->pull<float>(2));
  // Losing the callbacks stops the data but does not close the stream, which its owner still
  // holds.
  EXPECT_FALSE(host.output_stream()->closed());
}

}  // namespace
}  // namespace plat::audio_io
