// Byte-building helpers shared by the format tests, and b3sum as the hash oracle.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/comun.hpp"

namespace format_test {

using format::Bytes;

// N bytes, all `b`.
template <std::size_t N>
std::array<std::uint8_t, N> filled(std::uint8_t b) {
  std::array<std::uint8_t, N> a{};
  a.fill(b);
  return a;
}

// N bytes counting up from `first`, so that a misplaced field shows.
template <std::size_t N>
std::array<std::uint8_t, N> counting(std::uint8_t first) {
  std::array<std::uint8_t, N> a{};
  for (std::size_t i = 0; i < N; ++i)
    a[i] = static_cast<std::uint8_t>(first + i);
  return a;
}

// Stand-ins for a key, a 32-byte field or digest, and a signature: distinct counting bytes.
inline const format::Clave kK = counting<32>(0x10);
inline const format::Digest kE = counting<32>(0x40);
inline const format::Firma kS = counting<64>(0x80);

// The byte strings one after another.
inline Bytes cat(std::initializer_list<std::span<const std::uint8_t>> spans) {
  Bytes out;
  for (auto p : spans)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The bytes less the last one.
inline Bytes without_last(Bytes b) {
  b.pop_back();
  return b;
}

inline Bytes bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// What Debian's b3sum says of the bytes, as 64 hexadecimal digits.
std::string b3sum(std::span<const std::uint8_t> bytes);

}  // namespace format_test
