#include "korin_synth/wav.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "plat/num.hpp"
#include "plat/sys/atomic_file.hpp"

namespace korin_synth::wav {

namespace {

constexpr std::size_t kWriterBytes = 8192;

// Collects bytes and hands them to the file 8192 at a time.
class BufferedWriter {
 public:
  explicit BufferedWriter(plat::sys::AtomicFile& file) : file_(file) {
    bytes_.reserve(kWriterBytes);
  }

  std::expected<void, std::error_code> put(std::span<const std::byte> data) {
    while (!data.empty()) {
      const std::size_t take = std::min(kWriterBytes - bytes_.size(), data.size());
      bytes_.insert(bytes_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
      data = data.subspan(take);
      if (bytes_.size() == kWriterBytes) {
        if (auto r = flush(); !r) return r;
      }
    }
    return {};
  }
  std::expected<void, std::error_code> flush() {
    if (bytes_.empty()) return {};
    auto r = file_.write(bytes_);
    bytes_.clear();
    return r;
  }

 private:
  plat::sys::AtomicFile& file_;
  std::vector<std::byte> bytes_;
};

std::int16_t to_pcm16(float s) {
  if (std::isnan(s)) return 0;
  const float scaled = std::clamp(s, -1.f, 1.f) * 32767.f;
  return plat::num::saturating_cast<std::int16_t>(scaled);
}

void put_u16(std::byte* at, std::uint16_t v) {
  at[0] = std::byte(v & 0xFF);
  at[1] = std::byte(v >> 8);
}

void put_u32(std::byte* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    at[i] = std::byte((v >> (8 * i)) & 0xFF);
}

void put_tag(std::byte* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i)
    at[i] = std::byte(tag[i]);
}

std::expected<void, std::error_code> write_all(const audio::AudioBuffer& buffer,
                                               const std::array<std::byte, 44>& header,
                                               BufferedWriter& out) {
  if (auto r = out.put(header); !r) return r;
  std::array<std::byte, 2> pcm;
  for (float s : buffer.samples) {
    put_u16(pcm.data(), static_cast<std::uint16_t>(to_pcm16(s)));
    if (auto r = out.put(pcm); !r) return r;
  }
  return out.flush();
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
  if (sample_count > kMaxSamples)
    return std::unexpected(WavError{WavError::TooLarge{sample_count}});
  const auto n = static_cast<std::uint32_t>(sample_count);
  const std::uint16_t c = std::max<std::uint16_t>(channels, 1);
  std::array<std::byte, 44> h{};
  put_tag(&h[0], "RIFF");
  put_u32(&h[4], 36 + 2 * n);
  put_tag(&h[8], "WAVE");
  put_tag(&h[12], "fmt ");
  put_u32(&h[16], 16);
  put_u16(&h[20], 1);
  put_u16(&h[22], c);
  put_u32(&h[24], sample_rate);
  // The header's 32-bit field: wraps for rates no device offers.
  put_u32(&h[28], sample_rate * c * 2u);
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
  temp += ".tmp";
  auto file = plat::sys::AtomicFile::open(path, temp);
  if (!file) return std::unexpected(WavError{WavError::Io{file.error()}});
  BufferedWriter out(*file);
  if (auto r = write_all(buffer, *header, out); !r) {
    return std::unexpected(WavError{WavError::Io{r.error()}});
  }
  if (auto r = file->commit(); !r) return std::unexpected(WavError{WavError::Io{r.error()}});
  return {};
}

}  // namespace korin_synth::wav
