// Character counts and character-to-byte offsets of UTF-8 text, read as to_utf32 reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "plat/unicode/text.hpp"

namespace text_input::utf8 {

inline std::uint64_t count(std::string_view s) {
  std::uint64_t n = 0;
  for (std::size_t at = 0; at < s.size(); ++n)
    at += plat::unicode::next_scalar(s.substr(at)).length;
  return n;
}

// The byte offset of character k (the text's length past its end).
inline std::size_t byte_of(std::string_view s, std::uint64_t k) {
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < k && at < s.size(); ++i)
    at += plat::unicode::next_scalar(s.substr(at)).length;
  return at;
}

// Characters a..b (b excluded), clamped to the text.
inline std::string_view chars(std::string_view s, std::uint64_t a, std::uint64_t b) {
  if (a >= b) return {};
  const std::size_t from = byte_of(s, a);
  return s.substr(from, byte_of(s.substr(from), b - a));
}

}  // namespace text_input::utf8
