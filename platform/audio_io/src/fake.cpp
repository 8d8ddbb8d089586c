/*
 * Implements the fake host on two shared state blocks, one per host and one per stream. A device
 * checks the request, fills a stream state, records it in the host as the latest and returns an
 * owner object to the code under test. The test fetches a FakeStream on the same state and runs
 * the callbacks from its own thread. Data flows only after play() has succeeded and before the
 * owner is dropped. Each stream's mutex is held while a callback runs, so a callback must not call
 * back into its own stream.
 */
#include "plat/audio_io/fake.hpp"

#include <mutex>
#include <utility>

#include "format.hpp"

namespace plat::audio_io {

// Shared by the owner and the test's handles, so a test can still ask closed() after the owner is
// gone.
struct FakeStream::State {
  mutable std::mutex mutex;
  StreamConfig config;
  bool started = false;
  bool closed = false;
  OutputCallback output;
  InputCallback input;
  ErrorCallback error;
};

// The mutex guards the two last streams; setup is written only in the host's constructor and read
// without locking.
struct FakeHost::State {
  std::mutex mutex;
  FakeHostSetup setup;
  std::shared_ptr<FakeStream::State> last_output;
  std::shared_ptr<FakeStream::State> last_input;
};

namespace {

class FakeStreamOwner final : public Stream {
 public:
  FakeStreamOwner(std::shared_ptr<FakeStream::State> state, std::optional<Error> play_error)
      : state_(std::move(state)), play_error_(std::move(play_error)) {}

  // Taking the lock waits for a callback running on another thread, which keeps the Stream promise
  // that none runs after destruction.
  ~FakeStreamOwner() override {
    // Declared before the lock, so they are destroyed after it is released. Destroying a callback
    // destroys what it captured, and that may use this stream's mutex.
    OutputCallback output;
    InputCallback input;
    ErrorCallback error;
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    output = std::exchange(state_->output, nullptr);
    input = std::exchange(state_->input, nullptr);
    error = std::exchange(state_->error, nullptr);
  }

  std::expected<void, Error> play() override {
    // On an injected failure the stream stays not started, so pull and push keep refusing.
    if (play_error_) return std::unexpected(*play_error_);
    std::lock_guard lock(state_->mutex);
    state_->started = true;
    return {};
  }

 private:
  std::shared_ptr<FakeStream::State> state_;
  std::optional<Error> play_error_;
};

class FakeDevice final : public Device {
 public:
  FakeDevice(std::shared_ptr<FakeHost::State> host, bool output)
      : host_(std::move(host)), output_(output) {}

  std::string name() const override { return setup().name; }

  std::expected<StreamConfig, Error> default_output_config() const override {
    if (!output_) return std::unexpected(Error{"no es un dispositivo de salida"});
    return setup().config;
  }
  std::expected<StreamConfig, Error> default_input_config() const override {
    if (output_) return std::unexpected(Error{"no es un dispositivo de entrada"});
    return setup().config;
  }

  std::expected<std::unique_ptr<Stream>, Error> build_output_stream(const StreamConfig& config,
                                                                    OutputCallback data,
                                                                    ErrorCallback error) override {
    if (!output_) return std::unexpected(Error{"no es un dispositivo de salida"});
    // Only one data callback is set per state; the other stays empty, which is how pull refuses an
    // input stream and push an output stream.
    auto state = std::make_shared<FakeStream::State>();
    state->output = std::move(data);
    return build(config, std::move(state), std::move(error));
  }

  std::expected<std::unique_ptr<Stream>, Error> build_input_stream(const StreamConfig& config,
                                                                   InputCallback data,
                                                                   ErrorCallback error) override {
    if (output_) return std::unexpected(Error{"no es un dispositivo de entrada"});
    auto state = std::make_shared<FakeStream::State>();
    state->input = std::move(data);
    return build(config, std::move(state), std::move(error));
  }

 private:
  // The optional is dereferenced unchecked: the host creates a device only when the setup for that
  // direction is present.
  const FakeDeviceSetup& setup() const {
    return output_ ? *host_->setup.output : *host_->setup.input;
  }

  std::expected<std::unique_ptr<Stream>, Error> build(const StreamConfig& config,
                                                      std::shared_ptr<FakeStream::State> state,
                                                      ErrorCallback error) {
    // The format is checked before the injected error, so an unsupported format is reported even
    // when build_error is set.
    if (!detail::streamable(config.sample_format)) {
      return std::unexpected(detail::unsupported(config.sample_format));
    }
    if (setup().build_error) return std::unexpected(*setup().build_error);
    // No stream lock is needed yet, since the state is published to the test only below. A failed
    // build never gets here and leaves the previous last stream in place.
    state->config = config;
    state->error = std::move(error);
    {
      std::lock_guard lock(host_->mutex);
      (output_ ? host_->last_output : host_->last_input) = state;
    }
    return std::make_unique<FakeStreamOwner>(std::move(state), setup().play_error);
  }

  std::shared_ptr<FakeHost::State> host_;
  bool output_;
};

}  // namespace

StreamConfig FakeStream::config() const {
  std::lock_guard lock(state_->mutex);
  return state_->config;
}

bool FakeStream::started() const {
  std::lock_guard lock(state_->mutex);
  return state_->started;
}

bool FakeStream::closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

// A wrong T gives none instead of converted data: on an I16 stream, pull<float> returns nullopt
// without running the callback.
template <class T>
std::optional<std::vector<T>> FakeStream::pull(std::size_t samples) {
  std::lock_guard lock(state_->mutex);
  const State& s = *state_;
  if (!s.started || s.closed || !s.output || s.config.sample_format != detail::format_of<T>()) {
    return std::nullopt;
  }
  // Zeroed first, so samples the callback leaves untouched read as 0, for U16 too. With samples at
  // 0 the callback still runs, on an empty span.
  std::vector<T> buffer(samples, T{});
  state_->output(std::span<T>(buffer));
  return buffer;
}

// True means that the callback ran with the block, even an empty one; the block only has to live
// for this call.
template <class T>
bool FakeStream::push(std::span<const T> block) {
  std::lock_guard lock(state_->mutex);
  const State& s = *state_;
  if (!s.started || s.closed || !s.input || s.config.sample_format != detail::format_of<T>()) {
    return false;
  }
  state_->input(block);
  return true;
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here.
template std::optional<std::vector<float>> FakeStream::pull<float>(std::size_t);
template std::optional<std::vector<std::int16_t>> FakeStream::pull<std::int16_t>(std::size_t);
template std::optional<std::vector<std::uint16_t>> FakeStream::pull<std::uint16_t>(std::size_t);
template bool FakeStream::push<float>(std::span<const float>);
template bool FakeStream::push<std::int16_t>(std::span<const std::int16_t>);
template bool FakeStream::push<std::uint16_t>(std::span<const std::uint16_t>);

// Needs neither play() nor an open check; after closing or drop_callbacks the callback is empty
// and the call does nothing.
void FakeStream::fail(std::string_view text) {
  std::lock_guard lock(state_->mutex);
  if (state_->error) state_->error(text);
}

void FakeStream::drop_callbacks() {
  // Outside the lock's lifetime for the same reason as in the owner's destructor. The stream is
  // not marked closed, so started() and closed() keep their values.
  OutputCallback output;
  InputCallback input;
  ErrorCallback error;
  std::lock_guard lock(state_->mutex);
  output = std::exchange(state_->output, nullptr);
  input = std::exchange(state_->input, nullptr);
  error = std::exchange(state_->error, nullptr);
}

FakeHost::FakeHost(FakeHostSetup setup) : state_(std::make_shared<State>()) {
  state_->setup = std::move(setup);
}

FakeHost::~FakeHost() = default;

std::unique_ptr<Device> FakeHost::default_output_device() {
  if (!state_->setup.output) return nullptr;
  // The device shares the host's state and stays usable after the FakeHost is destroyed.
  return std::make_unique<FakeDevice>(state_, true);
}

std::unique_ptr<Device> FakeHost::default_input_device() {
  if (!state_->setup.input) return nullptr;
  return std::make_unique<FakeDevice>(state_, false);
}

// Returns a handle to the latest stream, even a closed one; building another does not redirect
// handles already taken.
std::optional<FakeStream> FakeHost::output_stream() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->last_output) return std::nullopt;
  return FakeStream(state_->last_output);
}

std::optional<FakeStream> FakeHost::input_stream() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->last_input) return std::nullopt;
  return FakeStream(state_->last_input);
}

}  // namespace plat::audio_io
