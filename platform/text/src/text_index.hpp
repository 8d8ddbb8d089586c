// The text as code points with their byte offsets, and as UTF-16 for ICU.
#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::text::detail {

struct TextIndex {
  std::vector<char32_t> cps;          // U+FFFD for each invalid byte sequence
  std::vector<std::uint32_t> starts;  // byte offset of each code point, then the text's length
  std::vector<UChar> utf16;
  std::vector<std::uint32_t> utf16_cp;  // code point index of each UTF-16 unit

  void assign(std::string_view text);
  std::size_t size() const { return cps.size(); }
  // Index of the code point that starts at or contains `byte`.
  std::size_t cp_at(std::size_t byte) const;
  // Byte offset of a UTF-16 index (the text's length past the end).
  std::uint32_t byte_of_utf16(std::int32_t i) const;
};

}  // namespace plat::text::detail
