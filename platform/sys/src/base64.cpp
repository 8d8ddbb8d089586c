/*
 * Converts between bytes and padded base64 text, three bytes to four characters through a 24-bit
 * group. Decoding is strict: a wrong length, a foreign character, misplaced padding or non-zero
 * leftover bits give none, so each byte string has exactly one accepted text. Empty input gives
 * empty output both ways.
 */
#include "plat/sys/base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace plat::sys {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

// Inverts the alphabet at compile time; the marker 0xFF cannot clash with a digit's value, which
// is at most 63.
constexpr std::array<std::uint8_t, 256> sextets() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr std::array<std::uint8_t, 256> kSextet = sextets();

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (text.ends_with("==")) {
    padding = 2;
  } else if (text.ends_with('=')) {
    padding = 1;
  }
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint8_t sextet = 0;
      if (i < digits) {
        sextet = kSextet[static_cast<unsigned char>(text[at + i])];
        if (sextet == kNotInAlphabet) return std::nullopt;  // also a "=" before the end
      }
      // Padding shifts in zeros, so the group is always 24 bits wide and the byte positions below
      // stay fixed.
      group = group << 6 | sextet;
    }
    // A group of two digits carries 12 bits for 8, of three 18 for 16: the rest must be zero.
    if (digits == 2 && (group & 0xFFFF) != 0) return std::nullopt;
    if (digits == 3 && (group & 0xFF) != 0) return std::nullopt;
    // Digits yield one byte fewer than their count: "TQ==" makes the group 0x4D0000 and gives "M",
    // while "TR==" makes 0x4D1000 and was refused above.
    for (std::size_t i = 0; i + 1 < digits; ++i)
      bytes.push_back(static_cast<char>(group >> (16 - 8 * i) & 0xFF));
  }
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = group << 8 | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    // n bytes need n + 1 digits, and the rest is padding: one byte gives two digits and "==".
    for (std::size_t i = 0; i < 4; ++i)
      text.push_back(i <= n ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=');
  }
  return text;
}

}  // namespace plat::sys
