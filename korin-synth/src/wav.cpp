/*
 * Writes an audio buffer as a 16-bit PCM WAV file: a 44-byte header, then the samples in buffer
 * order. The header is built first, so a buffer with too many samples is rejected before a file is
 * opened. Header and sample blocks then go through an AtomicFile, which is committed once they
 * have all been written.
 */
#include "korin_synth/wav.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "plat/sys/atomic_file.hpp"

namespace korin_synth::wav {

namespace {

// Samples are converted and written 4096 at a time: 8192 bytes a write.
constexpr std::size_t kSamplesPerWrite = 4096;

// Clamped to −1..1, × 32767, truncated toward zero; NaN gives 0. The product is always in the
// 16-bit range, so the conversion is direct.
std::int16_t to_pcm16(float s) {
  // Tested first because std::clamp lets NaN through and converting NaN to an integer is
  // undefined. Otherwise 0.5 becomes 16383.5 and then 16383, while −1 gives −32767, so −32768
  // never occurs.
  if (std::isnan(s)) return 0;
  return static_cast<std::int16_t>(std::clamp(s, -1.f, 1.f) * 32767.f);
}

// Shifting rather than copying memory gives little-endian order on every host: 0x1234 is stored as
// 34 12.
void put_u16(std::byte* at, std::uint16_t v) {
  at[0] = std::byte(v & 0xFF);
  at[1] = std::byte(v >> 8);
}

void put_u32(std::byte* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    at[i] = std::byte((v >> (8 * i)) & 0xFF);
}

// The array length of 5 admits four letters plus the terminator, which isn't written.
void put_tag(std::byte* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i)
    at[i] = std::byte(tag[i]);
}

std::expected<void, std::error_code> write_all(const audio::AudioBuffer& buffer,
                                               const std::array<std::byte, 44>& header,
                                               plat::sys::AtomicFile& out) {
  if (auto r = out.write(header); !r) return r;
  std::array<std::byte, 2 * kSamplesPerWrite> block;
  const std::span<const float> samples = buffer.samples;
  for (std::size_t at = 0; at < samples.size(); at += kSamplesPerWrite) {
    // The last block may be short: 5000 samples go out as 4096 and then 904, the latter as 1808
    // bytes.
    const std::size_t n = std::min(kSamplesPerWrite, samples.size() - at);
    for (std::size_t i = 0; i < n; ++i)
      put_u16(&block[2 * i], static_cast<std::uint16_t>(to_pcm16(samples[at + i])));
    if (auto r = out.write(std::span(block).first(2 * n)); !r) return r;
  }
  return {};
}

}  // namespace

std::string to_string(const WavError& error) {
  if (const auto* io = std::get_if<WavError::Io>(&error.kind)) return io->code.message();
  const auto& big = std::get<WavError::TooLarge>(error.kind);
  return fmt::format("WAV demasiado grande: {} muestras (máximo {})", big.samples, kMaxSamples);
}

std::expected<std::array<std::byte, 44>, WavError> wav_header(std::size_t sample_count,
                                                              std::uint16_t channels,
                                                              std::uint32_t sample_rate) {
  // Must come before the narrowing below, where a count beyond 32 bits would lose its high bits.
  if (sample_count > kMaxSamples)
    return std::unexpected(WavError{WavError::TooLarge{sample_count}});
  const auto n = static_cast<std::uint32_t>(sample_count);
  // Zero channels are written as one, which keeps the frame size below from being 0.
  const std::uint16_t c = std::max<std::uint16_t>(channels, 1);
  std::array<std::byte, 44> h{};
  put_tag(&h[0], "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 − 8 = 36, plus two bytes a sample, so
  // 1000 samples give 2036.
  put_u32(&h[4], 36 + 2 * n);
  put_tag(&h[8], "WAVE");
  put_tag(&h[12], "fmt ");
  put_u32(&h[16], 16);
  // Format code 1 is uncompressed PCM.
  put_u16(&h[20], 1);
  put_u16(&h[22], c);
  put_u32(&h[24], sample_rate);
  // The header's 32-bit field: wraps for rates no device offers.
  put_u32(&h[28], sample_rate * c * 2u);
  // Bytes per frame across all channels: 4 for stereo.
  put_u16(&h[32], static_cast<std::uint16_t>(c * 2));
  put_u16(&h[34], 16);
  put_tag(&h[36], "data");
  put_u32(&h[40], 2 * n);
  return h;
}

std::expected<void, WavError> write_wav(const audio::AudioBuffer& buffer,
                                        const std::filesystem::path& path) {
  const auto header = wav_header(buffer.samples.size(), buffer.channels, buffer.sample_rate);
  if (!header) return std::unexpected(header.error());
  std::filesystem::path temp = path;
  // Appends to the whole name, so take.wav becomes take.wav.tmp in the same directory.
  temp += ".tmp";
  auto file = plat::sys::AtomicFile::open(path, temp);
  if (!file) return std::unexpected(WavError{WavError::Io{file.error()}});
  if (auto r = write_all(buffer, *header, *file); !r) {
    return std::unexpected(WavError{WavError::Io{r.error()}});
  }
  // Reached only when every write succeeded; a failed commit is reported as an Io error too.
  if (auto r = file->commit(); !r) return std::unexpected(WavError{WavError::Io{r.error()}});
  return {};
}

}  // namespace korin_synth::wav
