#include "korin_playback/recorder.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>

#include "anillo.hpp"

namespace korin_playback::recorder {

namespace detail {

// The take grows by fixed chunks, so the callback never copies what it already holds.
constexpr std::size_t kChunk = std::size_t{1} << 16;  // about 1.4 s at 48 kHz
using Chunk = std::unique_ptr<float[]>;
// Kept ready by the caller's polls: at 48 kHz the callback can go four seconds without one.
constexpr std::size_t kSpares = 3;
// Room in the chunk list made at start; a longer take grows it from the callback (pointers only).
constexpr std::uint64_t kListedSeconds = 2 * 60 * 60;

struct Captura {
  std::mutex mutex;  // guards chunks and size; the input callback only ever tries it
  std::vector<Chunk> chunks;
  std::size_t size = 0;  // samples in the take, the last chunk holding the remainder
  // Filled by the caller's thread, emptied by the callback.
  korin_playback::detail::Anillo<Chunk, kSpares> spares;
  std::atomic<std::uint32_t> level_bits = 0;
  std::atomic<std::uint64_t> count = 0;
  std::atomic<bool> recording = true;
};

}  // namespace detail

namespace {

using detail::Chunk;
using detail::kChunk;

Chunk new_chunk() {
  return std::make_unique_for_overwrite<float[]>(kChunk);
}

void top_up(detail::Captura& c) {
  while (!c.spares.full()) {
    Chunk chunk = new_chunk();
    c.spares.push(chunk);
  }
}

// Before recording: the chunk list's room, the first chunk and the spares.
void prepare(detail::Captura& c, std::uint32_t sample_rate) {
  c.chunks.reserve(static_cast<std::size_t>(detail::kListedSeconds * sample_rate / kChunk + 1));
  c.chunks.push_back(new_chunk());
  top_up(c);
}

void append(detail::Captura& c, float value) {
  if (c.size == c.chunks.size() * kChunk) {
    std::optional<Chunk> spare = c.spares.pop();
    // Nobody polled for seconds: allocating here beats losing the samples.
    c.chunks.push_back(spare ? std::move(*spare) : new_chunk());
  }
  c.chunks.back()[c.size % kChunk] = value;
  ++c.size;
}

template <class T>
float to_float(T x) {
  if constexpr (std::is_same_v<T, float>) {
    return x;
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return static_cast<float>(x) / 32768.f;
  } else {
    return static_cast<float>(static_cast<std::int32_t>(x) - 32768) / 32768.f;
  }
}

// Appends each frame's channel mean (a short last run divided by the full count too).
template <class T>
void capture(detail::Captura& c, std::size_t channels, std::span<const T> block) {
  if (!c.recording.load()) return;
  std::unique_lock lock(c.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    c.level_bits.store(0);
    return;
  }
  const float scale = 1.f / static_cast<float>(channels);
  float peak = 0.f;
  for (std::size_t i = 0; i < block.size(); i += channels) {
    const std::size_t run = std::min(channels, block.size() - i);
    float sum = 0.f;
    for (std::size_t j = 0; j < run; ++j)
      sum += to_float(block[i + j]);
    const float value = sum * scale;
    append(c, value);
    if (std::abs(value) > peak) peak = std::abs(value);
  }
  c.count.store(c.size);
  lock.unlock();
  c.level_bits.store(std::bit_cast<std::uint32_t>(peak));
}

}  // namespace

std::string to_string(const RecordError& error) {
  if (const auto* backend = std::get_if<RecordError::Backend>(&error.kind)) {
    return "backend de captura: " + backend->text;
  }
  return "no hay dispositivo de captura (micrófono)";
}

std::expected<Recorder, RecordError> Recorder::start() {
  const std::unique_ptr<plat::audio_io::Host> host = plat::audio_io::default_host();
  return start(*host);
}

std::expected<Recorder, RecordError> Recorder::start(plat::audio_io::Host& host) {
  using plat::audio_io::SampleFormat;
  auto backend = [](std::string text) {
    return std::unexpected(RecordError{RecordError::Backend{std::move(text)}});
  };
  const std::unique_ptr<plat::audio_io::Device> device = host.default_input_device();
  if (!device) return std::unexpected(RecordError{RecordError::NoDevice{}});
  const auto config = device->default_input_config();
  if (!config) return backend(config.error().text);

  Recorder recorder;
  recorder.captura_ = std::make_shared<detail::Captura>();
  recorder.errores_ = std::make_shared<errores::Errores>();
  recorder.sample_rate_ = config->sample_rate;
  recorder.channels_ = config->channels;

  const SampleFormat format = config->sample_format;
  if (format != SampleFormat::F32 && format != SampleFormat::I16 && format != SampleFormat::U16) {
    return backend("formato " + std::string(plat::audio_io::debug_name(format)) + " no soportado");
  }
  prepare(*recorder.captura_, config->sample_rate);
  const std::size_t channels = std::max<std::size_t>(config->channels, 1);
  auto stream = device->build_input_stream(
      *config,
      [captura = recorder.captura_, channels](plat::audio_io::InputData data) {
        std::visit([&](auto block) { capture(*captura, channels, block); }, data);
      },
      errores::avisador(recorder.errores_, "record stream error"));
  if (!stream) return backend(stream.error().text);
  recorder.stream_ = std::move(*stream);
  if (auto started = recorder.stream_->play(); !started) return backend(started.error().text);
  return recorder;
}

Recorder::Recorder(Recorder&&) noexcept = default;
Recorder& Recorder::operator=(Recorder&&) noexcept = default;
Recorder::~Recorder() = default;

float Recorder::level() const {
  top_up(*captura_);
  return std::bit_cast<float>(captura_->level_bits.load());
}

std::uint64_t Recorder::captured() const {
  top_up(*captura_);
  return captura_->count.load();
}

float Recorder::seconds() const {
  if (sample_rate_ == 0) return 0.f;
  return static_cast<float>(static_cast<double>(captured()) / static_cast<double>(sample_rate_));
}

std::pair<std::vector<float>, std::uint32_t> Recorder::finish() && {
  captura_->recording.store(false);
  std::vector<float> take;
  {
    std::lock_guard lock(captura_->mutex);
    take.reserve(captura_->size);
    for (std::size_t at = 0; at < captura_->size; at += kChunk) {
      const float* chunk = captura_->chunks[at / kChunk].get();
      take.insert(take.end(), chunk, chunk + std::min(kChunk, captura_->size - at));
    }
  }
  stream_.reset();
  return {std::move(take), sample_rate_};
}

}  // namespace korin_playback::recorder
