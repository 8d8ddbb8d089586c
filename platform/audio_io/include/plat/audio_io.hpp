// Audio devices: the default output and input device of the current host, their default stream
// configuration, and streams whose data and error callbacks run on the device's own thread.
// The real host is SDL's current audio driver; tests use the fake host of audio_io/fake.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace plat::audio_io {

enum class SampleFormat : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

// "I8", "I16", … "F64".
std::string_view debug_name(SampleFormat format);

struct StreamConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat sample_format = SampleFormat::F32;
  bool operator==(const StreamConfig&) const = default;
};

// What the device layer reports; `text` is shown as is.
struct Error {
  std::string text;
  bool operator==(const Error&) const = default;
};

inline const std::string& to_string(const Error& error) {
  return error.text;
}

// One device buffer, interleaved, in the stream's sample format. Streams are only built for
// these three formats.
using OutputData =
    std::variant<std::span<float>, std::span<std::int16_t>, std::span<std::uint16_t>>;
using InputData = std::variant<std::span<const float>, std::span<const std::int16_t>,
                               std::span<const std::uint16_t>>;

// Called on the device's thread: fill the whole buffer / take the whole block.
using OutputCallback = std::function<void(OutputData)>;
using InputCallback = std::function<void(InputData)>;
// Called on a device thread with the text of each error the running stream reports.
using ErrorCallback = std::function<void(std::string_view)>;

// A built stream; dropping it stops the device and waits until no callback runs any more.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual std::expected<void, Error> play() = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string name() const = 0;
  virtual std::expected<StreamConfig, Error> default_output_config() const = 0;
  virtual std::expected<StreamConfig, Error> default_input_config() const = 0;
  // Streams at the configuration's channels, rate and format with the device's default buffer
  // size; a format other than F32, I16 or U16 is an error.
  virtual std::expected<std::unique_ptr<Stream>, Error> build_output_stream(
      const StreamConfig& config, OutputCallback data, ErrorCallback error) = 0;
  virtual std::expected<std::unique_ptr<Stream>, Error> build_input_stream(
      const StreamConfig& config, InputCallback data, ErrorCallback error) = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual std::string name() const = 0;
  // Null when there is none; never waits for one.
  virtual std::unique_ptr<Device> default_output_device() = 0;
  virtual std::unique_ptr<Device> default_input_device() = 0;
};

// SDL's current audio driver (chosen by SDL, SDL_AUDIODRIVER included). When SDL audio cannot
// start, the host has no devices. Where the driver cannot report a device's configuration
// (the dummy driver cannot), it is 48000 Hz, F32, 2 channels out and 1 in. A removed device is
// reported through the stream's error callback.
std::unique_ptr<Host> default_host();

// The error text of a stream whose device went away.
inline constexpr std::string_view kDeviceRemoved = "el dispositivo de audio se desconectó";

}  // namespace plat::audio_io
