// Plays already-rendered buffers on the default output device. The caller's thread never
// waits: it hands buffers to the device's callback through a bounded queue of 16 commands and
// reads the play position and the playing flag, which the callback publishes. The callback
// never allocates or frees: the buffers it lets go of are freed by the caller's next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "korin_playback/errores.hpp"
#include "korin_synth/audio.hpp"
#include "plat/audio_io.hpp"

namespace korin_playback {

using korin_synth::audio::AudioBuffer;

namespace detail {
struct Canal;       // the command queue
struct Compartido;  // position and playing flag
struct Retirados;   // buffers the callback let go of, freed on the caller's side
}  // namespace detail

struct PlayOptions {
  // (start frame, end frame); kept only when start < end ≤ the buffer's frames.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_region;
  std::uint64_t start = 0;
};

struct OpenError {
  struct NoDevice {
    bool operator==(const NoDevice&) const = default;
  };
  struct Backend {
    std::string text;
    bool operator==(const Backend&) const = default;
  };
  std::variant<NoDevice, Backend> kind;
  bool operator==(const OpenError&) const = default;
};

// "no hay dispositivo de audio de salida" or "backend de audio: {text}".
std::string to_string(const OpenError& error);

class Player {
 public:
  // The default output device of SDL's current driver.
  static std::expected<Player, OpenError> open();
  // The default output device of `host`, at its default configuration (F32, I16 or U16).
  static std::expected<Player, OpenError> open(plat::audio_io::Host& host);

  Player(Player&&) noexcept;
  Player& operator=(Player&&) noexcept;
  ~Player();  // stops the device stream, then frees what the callback let go of

  // Replaces what plays. `playing` and the position change at once; a full queue or a gone
  // callback prints one line, drops the buffer and leaves `playing` false.
  void play_with(AudioBuffer buffer, PlayOptions options);
  void play(AudioBuffer buffer);                            // from frame 0, once
  void play_from(AudioBuffer buffer, std::uint64_t start);  // from `start`, once
  // From `start`, looping frames start..end−1 until stop or the next play.
  void play_loop(AudioBuffer buffer, std::uint64_t start, std::uint64_t end);
  // Adds an overlay voice (at most 8; a ninth drops the oldest). Leaves the position alone.
  void mix(AudioBuffer buffer);
  void stop();

  bool is_playing() const;
  // Frame of the main buffer; position_samples is the same counter.
  std::uint64_t position_frames() const;
  std::uint64_t position_samples() const;
  // position ÷ device rate; 0 when the rate is 0.
  float position_seconds() const;
  // Whether the output stream ever reported an error.
  bool roto() const;
  // The buffer's own whole frames, whatever the device's channel count.
  std::size_t frames_de(const AudioBuffer& buffer) const;

  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint16_t channels() const { return channels_; }

 private:
  Player() = default;
  // The sending calls and the getters of shared state start here, so the buffers the callback
  // let go of are freed on this side.
  void free_retired() const;

  std::shared_ptr<detail::Canal> commands_;
  std::unique_ptr<plat::audio_io::Stream> stream_;
  std::shared_ptr<detail::Compartido> shared_;
  std::shared_ptr<errores::Errores> errores_;
  std::shared_ptr<detail::Retirados> retiro_;
  std::uint32_t sample_rate_ = 0;
  std::uint16_t channels_ = 0;
};

}  // namespace korin_playback
