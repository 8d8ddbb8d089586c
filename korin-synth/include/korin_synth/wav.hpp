// 16-bit PCM WAV export of an audio buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "korin_synth/audio.hpp"

namespace korin_synth::wav {

// Largest sample count whose sizes fit the header's 32-bit fields.
inline constexpr std::size_t kMaxSamples = 2147483629;

struct WavError {
  // The system's own I/O error, passed on unchanged.
  struct Io {
    std::error_code code;
    bool operator==(const Io&) const = default;
  };
  // More samples than the header can describe.
  struct TooLarge {
    std::size_t samples = 0;
    bool operator==(const TooLarge&) const = default;
  };
  std::variant<Io, TooLarge> kind;
  bool operator==(const WavError&) const = default;
};

// The I/O error's own text, or "WAV demasiado grande: {n} muestras (máximo 2147483629)".
std::string to_string(const WavError& error);

// The 44-byte header of `sample_count` samples (all channels) of 16-bit PCM; channels 0 is
// written as 1. TooLarge beyond kMaxSamples, where the 32-bit sizes would wrap.
std::expected<std::array<std::byte, 44>, WavError> wav_header(std::size_t sample_count,
                                                              std::uint16_t channels,
                                                              std::uint32_t sample_rate);

// The 44-byte header followed by every sample as a little-endian signed 16-bit integer
// (clamped to −1..1, × 32767, truncated; NaN gives 0). The file goes to `path` + ".tmp" and
// replaces `path` only when complete; a failed export leaves the previous file and no
// temporary.
std::expected<void, WavError> write_wav(const audio::AudioBuffer& buffer,
                                        const std::filesystem::path& path);

}  // namespace korin_synth::wav
