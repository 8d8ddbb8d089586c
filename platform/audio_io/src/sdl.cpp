// The real host on SDL audio. SDL converts between the stream's format and the device's, so a
// stream can be built in any of the three formats whatever the device holds.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "format.hpp"
#include "plat/audio_io.hpp"

namespace plat::audio_io {
namespace {

// Keeps SDL audio (and the events it reports removals through) alive for as long as a host,
// device or stream needs it.
class SdlAudio {
 public:
  SdlAudio() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0) {}
  ~SdlAudio() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

Error sdl_error() {
  return Error{SDL_GetError()};
}

SDL_AudioFormat sdl_format(SampleFormat f) {
  switch (f) {
    case SampleFormat::I16:
      return AUDIO_S16SYS;
    case SampleFormat::U16:
      return AUDIO_U16SYS;
    default:
      return AUDIO_F32SYS;
  }
}

// The device's own formats that are not streamable are offered as F32; SDL converts.
SampleFormat from_sdl(SDL_AudioFormat f) {
  switch (f) {
    case AUDIO_S16LSB:
    case AUDIO_S16MSB:
      return SampleFormat::I16;
    case AUDIO_U16LSB:
    case AUDIO_U16MSB:
      return SampleFormat::U16;
    default:
      return SampleFormat::F32;
  }
}

// Everything SDL's callbacks touch; it lives at a fixed address until the device is closed.
struct Callbacks {
  SDL_AudioDeviceID id = 0;
  bool capture = false;
  SampleFormat format = SampleFormat::F32;
  OutputCallback output;
  InputCallback input;
  ErrorCallback error;
};

void on_audio(void* user, Uint8* bytes, int len) {
  auto& cb = *static_cast<Callbacks*>(user);
  const auto n = static_cast<std::size_t>(std::max(len, 0));
  if (cb.capture) {
    switch (cb.format) {
      case SampleFormat::I16:
        cb.input(
            std::span<const std::int16_t>(reinterpret_cast<const std::int16_t*>(bytes), n / 2));
        break;
      case SampleFormat::U16:
        cb.input(
            std::span<const std::uint16_t>(reinterpret_cast<const std::uint16_t*>(bytes), n / 2));
        break;
      default:
        cb.input(std::span<const float>(reinterpret_cast<const float*>(bytes), n / 4));
    }
    return;
  }
  switch (cb.format) {
    case SampleFormat::I16:
      cb.output(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(bytes), n / 2));
      break;
    case SampleFormat::U16:
      cb.output(std::span<std::uint16_t>(reinterpret_cast<std::uint16_t*>(bytes), n / 2));
      break;
    default:
      cb.output(std::span<float>(reinterpret_cast<float*>(bytes), n / 4));
  }
}

// SDL has no per-stream error callback; a removed device is announced as an event, which SDL
// hands to its watchers on the thread that noticed.
int on_event(void* user, SDL_Event* event) {
  const auto& cb = *static_cast<const Callbacks*>(user);
  if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.which == cb.id &&
      (event->adevice.iscapture != 0) == cb.capture && cb.error) {
    cb.error(kDeviceRemoved);
  }
  return 1;
}

class SdlStream final : public Stream {
 public:
  SdlStream(std::shared_ptr<SdlAudio> sdl, std::unique_ptr<Callbacks> callbacks)
      : sdl_(std::move(sdl)), callbacks_(std::move(callbacks)) {
    SDL_AddEventWatch(on_event, callbacks_.get());
  }
  ~SdlStream() override {
    SDL_DelEventWatch(on_event, callbacks_.get());
    SDL_CloseAudioDevice(callbacks_->id);  // waits for the device thread
  }

  std::expected<void, Error> play() override {
    SDL_PauseAudioDevice(callbacks_->id, 0);
    return {};
  }

 private:
  std::shared_ptr<SdlAudio> sdl_;
  std::unique_ptr<Callbacks> callbacks_;
};

class SdlDevice final : public Device {
 public:
  SdlDevice(std::shared_ptr<SdlAudio> sdl, bool capture, std::string name,
            std::optional<SDL_AudioSpec> spec)
      : sdl_(std::move(sdl)), capture_(capture), name_(std::move(name)), spec_(spec) {}

  std::string name() const override { return name_; }

  std::expected<StreamConfig, Error> default_output_config() const override {
    if (capture_) return std::unexpected(Error{"no es un dispositivo de salida"});
    return config(2);
  }
  std::expected<StreamConfig, Error> default_input_config() const override {
    if (!capture_) return std::unexpected(Error{"no es un dispositivo de entrada"});
    return config(1);
  }

  std::expected<std::unique_ptr<Stream>, Error> build_output_stream(const StreamConfig& config,
                                                                    OutputCallback data,
                                                                    ErrorCallback error) override {
    if (capture_) return std::unexpected(Error{"no es un dispositivo de salida"});
    auto cb = std::make_unique<Callbacks>();
    cb->output = std::move(data);
    cb->error = std::move(error);
    return open(config, std::move(cb));
  }

  std::expected<std::unique_ptr<Stream>, Error> build_input_stream(const StreamConfig& config,
                                                                   InputCallback data,
                                                                   ErrorCallback error) override {
    if (!capture_) return std::unexpected(Error{"no es un dispositivo de entrada"});
    auto cb = std::make_unique<Callbacks>();
    cb->capture = true;
    cb->input = std::move(data);
    cb->error = std::move(error);
    return open(config, std::move(cb));
  }

 private:
  StreamConfig config(std::uint16_t fallback_channels) const {
    StreamConfig c{fallback_channels, 48000, SampleFormat::F32};
    if (spec_ && spec_->freq > 0 && spec_->channels > 0) {
      c = {spec_->channels, static_cast<std::uint32_t>(spec_->freq), from_sdl(spec_->format)};
    }
    return c;
  }

  std::expected<std::unique_ptr<Stream>, Error> open(const StreamConfig& config,
                                                     std::unique_ptr<Callbacks> cb) {
    if (!detail::streamable(config.sample_format)) {
      return std::unexpected(detail::unsupported(config.sample_format));
    }
    if (config.channels == 0 || config.channels > 255 || config.sample_rate == 0 ||
        config.sample_rate > static_cast<std::uint32_t>(INT32_MAX)) {
      return std::unexpected(Error{"configuración de audio no válida"});
    }
    cb->format = config.sample_format;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(config.sample_rate);
    want.format = sdl_format(config.sample_format);
    want.channels = static_cast<Uint8>(config.channels);
    want.samples = 0;  // SDL's default for the rate
    want.callback = on_audio;
    want.userdata = cb.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to and from what the device really runs.
    cb->id = SDL_OpenAudioDevice(nullptr, capture_ ? 1 : 0, &want, &have, 0);
    if (cb->id == 0) return std::unexpected(sdl_error());
    return std::make_unique<SdlStream>(sdl_, std::move(cb));
  }

  std::shared_ptr<SdlAudio> sdl_;
  bool capture_;
  std::string name_;
  std::optional<SDL_AudioSpec> spec_;
};

class SdlHost final : public Host {
 public:
  SdlHost() : sdl_(std::make_shared<SdlAudio>()) {}

  std::string name() const override {
    const char* driver = sdl_->ok() ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver ? driver : "";
  }

  std::unique_ptr<Device> default_output_device() override { return device(false); }
  std::unique_ptr<Device> default_input_device() override { return device(true); }

 private:
  std::unique_ptr<Device> device(bool capture) {
    if (!sdl_->ok()) return nullptr;
    const int iscapture = capture ? 1 : 0;
    char* raw_name = nullptr;
    SDL_AudioSpec spec{};
    std::optional<SDL_AudioSpec> known;
    std::string name;
    if (SDL_GetDefaultAudioInfo(&raw_name, &spec, iscapture) == 0) {
      known = spec;
      if (raw_name) name = raw_name;
      SDL_free(raw_name);
    }
    // −1 means the driver cannot list its devices; only a list that is known to be empty says
    // there is none.
    const int count = SDL_GetNumAudioDevices(iscapture);
    if (!known && count == 0) return nullptr;
    if (name.empty() && count > 0) {
      const char* first = SDL_GetAudioDeviceName(0, iscapture);
      if (first) name = first;
    }
    return std::make_unique<SdlDevice>(sdl_, capture, std::move(name), known);
  }

  std::shared_ptr<SdlAudio> sdl_;
};

}  // namespace

std::unique_ptr<Host> default_host() {
  return std::make_unique<SdlHost>();
}

}  // namespace plat::audio_io
