// What both back ends share about sample formats.
#pragma once

#include <cstdint>
#include <string>

#include "plat/audio_io.hpp"

namespace plat::audio_io::detail {

// Has no body, so only the three types specialised below yield a format.
template <class T>
constexpr SampleFormat format_of();
template <>
constexpr SampleFormat format_of<float>() {
  return SampleFormat::F32;
}
template <>
constexpr SampleFormat format_of<std::int16_t>() {
  return SampleFormat::I16;
}
template <>
constexpr SampleFormat format_of<std::uint16_t>() {
  return SampleFormat::U16;
}

// Must list the same formats as the specialisations above and the alternatives of OutputData and
// InputData, or a stream could be built that no callback type can serve.
constexpr bool streamable(SampleFormat f) {
  return f == SampleFormat::F32 || f == SampleFormat::I16 || f == SampleFormat::U16;
}

inline Error unsupported(SampleFormat f) {
  return Error{"formato " + std::string(debug_name(f)) + " no soportado"};
}

}  // namespace plat::audio_io::detail
