// A deterministic host for tests: devices with chosen configurations and injected failures,
// and streams the test drives buffer by buffer on its own thread, standing in for the
// device's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plat/audio_io.hpp"

namespace plat::audio_io {

struct FakeDeviceSetup {
  std::string name = "fake";
  std::expected<StreamConfig, Error> config = StreamConfig{2, 48000, SampleFormat::F32};
  std::optional<Error> build_error;  // returned by build_*_stream
  std::optional<Error> play_error;   // returned by Stream::play
};

struct FakeHostSetup {
  std::optional<FakeDeviceSetup> output = FakeDeviceSetup{};
  std::optional<FakeDeviceSetup> input =
      FakeDeviceSetup{.config = StreamConfig{1, 48000, SampleFormat::F32}};
};

// The test's side of one built stream. Shared with the stream, so it outlives its owner.
class FakeStream {
 public:
  StreamConfig config() const;
  bool started() const;
  // The owner dropped the stream.
  bool closed() const;

  // Output: runs the data callback once on a zeroed buffer of `samples` samples (any count, a
  // partial last frame included) and returns it. None when the stream is not started, is
  // closed, has no callback, or T is not its format.
  template <class T>
  std::optional<std::vector<T>> pull(std::size_t samples);

  // Input: runs the data callback once with the block; false when it was not delivered (same
  // conditions as pull).
  template <class T>
  bool push(std::span<const T> block);

  // Runs the error callback with the text, as a failing device would.
  void fail(std::string_view text);

  // The device layer lets go of both callbacks (and whatever they hold) while the stream lives.
  void drop_callbacks();

  struct State;
  explicit FakeStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

class FakeHost final : public Host {
 public:
  explicit FakeHost(FakeHostSetup setup = {});
  ~FakeHost() override;

  std::string name() const override { return "fake"; }
  std::unique_ptr<Device> default_output_device() override;
  std::unique_ptr<Device> default_input_device() override;

  // The last stream built on the output / input device; none before.
  std::optional<FakeStream> output_stream() const;
  std::optional<FakeStream> input_stream() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace plat::audio_io
