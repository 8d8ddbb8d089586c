/*
 * Plays one main buffer with up to eight voices mixed over it, split between the caller's thread
 * and the device's callback. Player's calls wrap each buffer in a shared pointer and queue a
 * command; Mezclador::fill drains that queue, mixes one block and publishes position and playing
 * through Compartido. Buffers the callback has finished with return through the retire ring, which
 * the player's next call empties, so their memory is released on the caller's side. The ring must
 * be emptied before each send, and the stream must be gone before the last emptying.
 */
#include "korin_playback/player.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <type_traits>

#include "anillo.hpp"
#include "cola.hpp"
#include "plat/num.hpp"
#include "plat/sys/diag.hpp"

namespace korin_playback {

namespace {

using BufferRef = std::shared_ptr<const AudioBuffer>;

struct Play {
  PlayOptions options;
  BufferRef buffer;
};
struct Mix {
  BufferRef buffer;
};
struct Stop {};
using Command = std::variant<Play, Mix, Stop>;

// Both limits enter the bound behind Retiro's size, 1 + 8 + 16 + 1 = 26 buffers; raising either
// means checking that sum against its 32 slots again.
constexpr std::size_t kQueue = 16;
constexpr std::size_t kMaxVoices = 8;

using Ordenes = detail::Cola<Command, kQueue>;
using Receptor = detail::Receptor<Command, kQueue>;

}  // namespace

namespace detail {
// Written from both sides: the player's calls announce a start or stop at once, and the callback
// then publishes what it reached. Relaxed order is enough because neither value guards other data.
struct Compartido {
  std::atomic<std::uint64_t> position = 0;
  std::atomic<bool> playing = false;
};

struct Canal : Ordenes {};
}  // namespace detail

namespace {

// Above 0.9 the level bends toward 1 and never reaches it.
float soft_clip(float x) {
  const float a = std::abs(x);
  if (a <= 0.9f) return x;
  const float knee = 1.f - 0.9f;
  // m is the excess over 0.9 measured in knees: for x = 1, m = 1 and y = 0.9 + 0.1 · 0.5 = 0.95; x
  // = -1 gives -0.95.
  const float m = (a - 0.9f) / knee;
  const float y = 0.9f + knee * (m / (m + 1.f));
  return x < 0.f ? -y : y;
}

template <class T>
T convert(float x) {
  if constexpr (std::is_same_v<T, float>) {
    return x;
  } else {
    const auto s = plat::num::saturating_cast<std::int16_t>(x * 32768.f);
    if constexpr (std::is_same_v<T, std::int16_t>) {
      return s;
    } else {
      // Flipping the top bit moves the signed range up by 32768: -32768 becomes 0, 0 becomes 32768
      // and 32767 becomes 65535.
      return static_cast<std::uint16_t>(static_cast<std::uint16_t>(s) ^ 0x8000u);
    }
  }
}

template <class T>
constexpr T silence() {
  if constexpr (std::is_same_v<T, std::uint16_t>) {
    return 32768;
  } else {
    return T{};
  }
}

// A mono buffer gives its sample to both sides; wider ones their first two channels.
void read_frame(const AudioBuffer& b, std::uint64_t frame, float& left, float& right) {
  const std::size_t ch = std::max<std::size_t>(b.channels, 1);
  const std::size_t at = static_cast<std::size_t>(frame) * ch;
  left = b.samples[at];
  right = ch == 1 ? left : b.samples[at + 1];
}

struct Voz {
  BufferRef buffer;
  std::uint64_t pos = 0;
};

// Buffers the callback let go of, on their way back to be freed by the player's next call. Only
// the player sends buffers, and each of its calls empties this ring before sending one, so
// between two emptyings it can receive at most what the callback held at the first (a main
// buffer and 8 voices), what was queued then (16 commands of one buffer each) and the one buffer
// sent after: 26 < 32.
using Retiro = detail::Anillo<BufferRef, 32>;

}  // namespace

namespace detail {
struct Retirados : Retiro {};
}  // namespace detail

namespace {

// Everything the output callback owns. Lives inside the callback the device layer holds. It
// neither allocates nor frees: voices live in fixed slots and every buffer it lets go of goes to
// the retire ring.
class Mezclador {
 public:
  Mezclador(std::uint16_t channels, Receptor receptor, std::shared_ptr<detail::Compartido> shared,
            std::shared_ptr<detail::Retirados> retiro)
      : channels_(std::max<std::size_t>(channels, 1)),
        receptor_(std::move(receptor)),
        shared_(std::move(shared)),
        retiro_(std::move(retiro)) {}

  template <class T>
  void fill(std::span<T> out) {
    drain();
    if (!buffer_ && n_voices_ == 0) {
      std::fill(out.begin(), out.end(), silence<T>());
      return;
    }
    // Taken after drain, which may have replaced the main buffer or changed the voices. Ended
    // voices keep their slots until the block is done, so the span below holds through the loop.
    const std::uint64_t frames = buffer_ ? buffer_->frames() : 0;
    const std::span<Voz> voices(voices_.data(), n_voices_);
    for (std::size_t i = 0; i < out.size(); i += channels_) {
      const std::size_t run = std::min(channels_, out.size() - i);
      float left = 0.f;
      float right = 0.f;
      if (buffer_) {
        // The region's end is exclusive: a region of 2 to 5 reads frames 2, 3, 4 and then 2 again.
        if (loop_ && pos_ >= loop_->second) pos_ = loop_->first;
        if (pos_ < frames) {
          read_frame(*buffer_, pos_, left, right);
          ++pos_;
        }
      }
      for (Voz& voz : voices) {
        if (voz.pos >= voz.buffer->frames()) continue;
        float l = 0.f;
        float r = 0.f;
        read_frame(*voz.buffer, voz.pos, l, r);
        left += l;
        right += r;
        ++voz.pos;
      }
      left = soft_clip(left);
      right = soft_clip(right);
      // A mono device, or a lone sample at the block's end, gets the mean of both sides; wider
      // devices get left and right alternately.
      if (run == 1) {
        out[i] = convert<T>((left + right) * 0.5f);
      } else {
        for (std::size_t j = 0; j < run; ++j)
          out[i + j] = convert<T>(j % 2 == 0 ? left : right);
      }
    }
    drop_ended_voices();
    if (buffer_) {
      publish(pos_, true);
      // Without a loop, the buffer is let go in the same block that reads its last frame.
      if (!loop_ && pos_ >= frames) {
        retire(buffer_);
        pos_ = 0;
        publish(0, false);
      }
    }
  }

 private:
  void drain() {
    // Takes everything queued before a sample is written, so a play followed by a stop within one
    // block is never heard.
    while (std::optional<Command> command = receptor_.try_recv()) {
      if (auto* play = std::get_if<Play>(&*command)) {
        // The old buffer goes to the ring first; assigning over it would drop its reference, and
        // perhaps free it, inside the callback.
        retire(buffer_);
        buffer_ = std::move(play->buffer);
        const std::uint64_t frames = buffer_->frames();
        // A start past the end is clamped to it, so without a loop the buffer ends in this same
        // block.
        pos_ = std::min(play->options.start, frames);
        const auto& region = play->options.loop_region;
        loop_.reset();
        // An empty, reversed or overlong region is ignored and the buffer plays once through; the
        // wrap in fill relies on first < second <= frames.
        if (region && region->first < region->second && region->second <= frames) loop_ = region;
        publish(pos_, true);
      } else if (auto* mix = std::get_if<Mix>(&*command)) {
        // With eight voices sounding, the oldest gives way. The slot written next holds an empty
        // pointer, so the assignment frees nothing.
        if (n_voices_ == kMaxVoices) remove_voice(0);
        voices_[n_voices_++] = Voz{std::move(mix->buffer), 0};
      } else {
        // Only the main buffer stops; mixed voices play on to their end.
        retire(buffer_);
        loop_.reset();
        pos_ = 0;
        publish(0, false);
      }
    }
  }

  // Keeps the order of the voices that go on sounding.
  void remove_voice(std::size_t at) {
    retire(voices_[at].buffer);
    std::move(voices_.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              voices_.begin() + static_cast<std::ptrdiff_t>(n_voices_),
              voices_.begin() + static_cast<std::ptrdiff_t>(at));
    --n_voices_;
  }

  void drop_ended_voices() {
    // Walks backwards because removing a voice shifts only the later ones, which are already
    // checked.
    for (std::size_t i = n_voices_; i-- > 0;) {
      if (voices_[i].pos >= voices_[i].buffer->frames()) remove_voice(i);
    }
  }

  // Leaves `buffer` empty. The ring cannot be full (see Retiro); if it were, the buffer would be
  // freed here rather than kept.
  void retire(BufferRef& buffer) {
    if (buffer && !retiro_->push(buffer)) buffer.reset();
  }

  void publish(std::uint64_t position, bool playing) {
    shared_->position.store(position, std::memory_order_relaxed);
    shared_->playing.store(playing, std::memory_order_relaxed);
  }

  std::size_t channels_;
  Receptor receptor_;
  std::shared_ptr<detail::Compartido> shared_;
  std::shared_ptr<detail::Retirados> retiro_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> loop_;
  std::array<Voz, kMaxVoices> voices_;  // the first n_voices_, oldest first
  std::size_t n_voices_ = 0;
  BufferRef buffer_;
  std::uint64_t pos_ = 0;
};

void line(std::string_view text) {
  plat::sys::write_line(plat::sys::Stream::Err, text);
}

}  // namespace

std::string to_string(const OpenError& error) {
  if (const auto* backend = std::get_if<OpenError::Backend>(&error.kind)) {
    return "backend de audio: " + backend->text;
  }
  return "no hay dispositivo de audio de salida";
}

std::expected<Player, OpenError> Player::open() {
  const std::unique_ptr<plat::audio_io::Host> host = plat::audio_io::default_host();
  return open(*host);
}

std::expected<Player, OpenError> Player::open(plat::audio_io::Host& host) {
  using plat::audio_io::SampleFormat;
  auto backend = [](std::string text) {
    return std::unexpected(OpenError{OpenError::Backend{std::move(text)}});
  };
  const std::unique_ptr<plat::audio_io::Device> device = host.default_output_device();
  if (!device) return std::unexpected(OpenError{OpenError::NoDevice{}});
  const auto config = device->default_output_config();
  if (!config) return backend(config.error().text);

  Player player;
  player.commands_ = std::make_shared<detail::Canal>();
  player.shared_ = std::make_shared<detail::Compartido>();
  player.errores_ = std::make_shared<errores::Errores>();
  player.sample_rate_ = config->sample_rate;
  player.channels_ = config->channels;

  const SampleFormat format = config->sample_format;
  if (format != SampleFormat::F32 && format != SampleFormat::I16 && format != SampleFormat::U16) {
    return backend("formato " + std::string(plat::audio_io::debug_name(format)) + " no soportado");
  }
  player.retiro_ = std::make_shared<detail::Retirados>();
  // Receptor makes Mezclador move-only; holding it by shared pointer keeps the callback copyable.
  auto mezclador = std::make_shared<Mezclador>(config->channels, Receptor(player.commands_),
                                               player.shared_, player.retiro_);
  auto stream = device->build_output_stream(
      *config,
      [mezclador](plat::audio_io::OutputData data) {
        std::visit([&](auto out) { mezclador->fill(out); }, data);
      },
      errores::avisador(player.errores_, "stream error"));
  if (!stream) return backend(stream.error().text);
  player.stream_ = std::move(*stream);
  if (auto started = player.stream_->play(); !started) return backend(started.error().text);
  return player;
}

Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;
Player::~Player() {
  stream_.reset();  // no callback runs after this
  // Null in a moved-from player and in one that open gave up before making the ring.
  if (retiro_) free_retired();
}

// Each popped pointer dies at once, dropping its reference on this thread. The ring allows a
// single consumer, so calls on one player, getters included, must not overlap.
void Player::free_retired() const {
  while (retiro_->pop()) {
  }
}

void Player::play_with(AudioBuffer buffer, PlayOptions options) {
  free_retired();
  // Set before the send so that a poll right after it sees the new state; set later, these could
  // overwrite what the callback published, such as the end of a very short buffer.
  shared_->playing.store(true, std::memory_order_relaxed);
  shared_->position.store(options.start, std::memory_order_relaxed);
  Command command = Play{options, std::make_shared<const AudioBuffer>(std::move(buffer))};
  switch (commands_->try_send(command)) {
    case detail::Envio::Ok:
      return;
    case detail::Envio::Llena:
      line("korin-playback · canal de órdenes saturado, play descartado");
      break;
    case detail::Envio::Desconectada:
      line("korin-playback · audio thread desconectado");
      break;
  }
  // The command was not taken, so its buffer dies with it here. If an earlier buffer still sounds,
  // the callback's next block sets playing again.
  shared_->playing.store(false, std::memory_order_relaxed);
}

void Player::play(AudioBuffer buffer) {
  play_with(std::move(buffer), PlayOptions{});
}

void Player::play_from(AudioBuffer buffer, std::uint64_t start) {
  play_with(std::move(buffer), PlayOptions{.start = start});
}

void Player::play_loop(AudioBuffer buffer, std::uint64_t start, std::uint64_t end) {
  play_with(std::move(buffer), PlayOptions{.loop_region = std::pair{start, end}, .start = start});
}

// Voices leave playing and position alone, so is_playing can be false while a mix sounds.
void Player::mix(AudioBuffer buffer) {
  free_retired();
  Command command = Mix{std::make_shared<const AudioBuffer>(std::move(buffer))};
  if (commands_->try_send(command) == detail::Envio::Llena) {
    line("korin-playback · canal de órdenes saturado, mezcla descartada");
  }
}

void Player::stop() {
  free_retired();
  shared_->playing.store(false, std::memory_order_relaxed);
  Command command = Stop{};
  commands_->try_send(command);
}

bool Player::is_playing() const {
  free_retired();
  return shared_->playing.load(std::memory_order_relaxed);
}

std::uint64_t Player::position_frames() const {
  free_retired();
  return shared_->position.load(std::memory_order_relaxed);
}

std::uint64_t Player::position_samples() const {
  return position_frames();
}

float Player::position_seconds() const {
  if (sample_rate_ == 0) return 0.f;
  // Divided as doubles: a float holds every whole frame count only up to 16,777,216, about 350 s
  // at 48 kHz.
  return static_cast<float>(static_cast<double>(position_frames()) /
                            static_cast<double>(sample_rate_));
}

bool Player::roto() const {
  free_retired();
  return errores_->roto();
}

std::size_t Player::frames_de(const AudioBuffer& buffer) const {
  return buffer.frames();
}

}  // namespace korin_playback
