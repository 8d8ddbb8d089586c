// Records the default input device as a mono take at the device's rate, while the caller's
// thread reads a live level and the elapsed time. The take grows in chunks that those reads make
// ready, so the device's callback neither allocates nor copies the take.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "korin_playback/errores.hpp"
#include "plat/audio_io.hpp"

namespace korin_playback::recorder {

struct RecordError {
  struct NoDevice {
    bool operator==(const NoDevice&) const = default;
  };
  struct Backend {
    std::string text;
    bool operator==(const Backend&) const = default;
  };
  std::variant<NoDevice, Backend> kind;
  bool operator==(const RecordError&) const = default;
};

// "no hay dispositivo de captura (micrófono)" or "backend de captura: {text}".
std::string to_string(const RecordError& error);

namespace detail {
struct Captura;  // what the input callback shares with the recorder
}

class Recorder {
 public:
  // The default input device of SDL's current driver.
  static std::expected<Recorder, RecordError> start();
  // The default input device of `host`, at its default configuration (F32, I16 or U16).
  static std::expected<Recorder, RecordError> start(plat::audio_io::Host& host);

  Recorder(Recorder&&) noexcept;
  Recorder& operator=(Recorder&&) noexcept;
  ~Recorder();  // stops the stream; without finish the take is lost

  // level, captured and seconds also make room for the take ahead of the callback; a take
  // nobody polls for seconds costs the callback an allocation per chunk, never a sample.
  // Peak of the last captured block; 0 before the first and after a block lost to finish.
  float level() const;
  // Mono samples captured so far.
  std::uint64_t captured() const;
  // captured ÷ device rate; 0 when the rate is 0.
  float seconds() const;
  // Stops recording and the stream; the take and the device's rate.
  std::pair<std::vector<float>, std::uint32_t> finish() &&;

  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint16_t channels() const { return channels_; }

 private:
  Recorder() = default;

  std::unique_ptr<plat::audio_io::Stream> stream_;
  std::shared_ptr<detail::Captura> captura_;
  std::shared_ptr<errores::Errores> errores_;
  std::uint32_t sample_rate_ = 0;
  std::uint16_t channels_ = 0;
};

}  // namespace korin_playback::recorder
