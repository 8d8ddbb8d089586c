/*
 * Reads bytes one code point at a time with ICU's U8_NEXT, which moves the index past what it read
 * and gives a negative value for an ill-formed sequence. Validation stops at the first such value,
 * while the two converters write U+FFFD and go on.
 */
#include "plat/unicode.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace plat::unicode {

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int64_t>(bytes.size());
  std::int64_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int64_t>(bytes.size());
  std::string out;
  // A single bad byte grows to the three bytes of U+FFFD, so the output can outgrow the input.
  out.reserve(bytes.size() + bytes.size() / 2);
  std::int64_t i = 0;
  while (i < n) {
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.data() + start, static_cast<std::size_t>(i - start));
    }
  }
  return out;
}

std::string peer_text(std::string_view bytes, std::size_t limit) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto n = static_cast<std::int64_t>(bytes.size());
  std::string out;
  out.reserve(std::min(bytes.size(), limit) + 3);
  std::int64_t i = 0;
  while (i < n) {
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    std::string_view piece(bytes.data() + start, static_cast<std::size_t>(i - start));
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);  // ill-formed (c < 0) too
    const bool white_space = (c >= 0x09 && c <= 0x0D) || c == 0x85;
    // Tested before control, since a tab or line feed satisfies both.
    if (white_space) {
      piece = " ";
    } else if (control) {
      piece = kReplacement;
    }
    // Pieces go in whole or not at all, and the mark comes on top of the limit: "abcé" with limit
    // 4 gives "abc…", 6 bytes.
    if (out.size() + piece.size() > limit) return out + "…";
    out += piece;
  }
  return out;
}

}  // namespace plat::unicode
