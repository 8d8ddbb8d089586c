/*
 * Decodes UTF-8 once into parallel arrays and then answers offset lookups from them. Byte to code
 * point is a binary search over the starts; UTF-16 to byte goes through the code point index. Both
 * lookups read the end entry of starts, so assign() must run first.
 */
#include "text_index.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace plat::text::detail {

void TextIndex::assign(std::string_view text) {
  cps.clear();
  starts.clear();
  utf16.clear();
  utf16_cp.clear();
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // U8_NEXT gives a negative value for an invalid sequence but still moves i forward, so the
    // loop ends.
    if (c < 0) c = 0xFFFD;
    const auto index = static_cast<std::uint32_t>(cps.size());
    cps.push_back(static_cast<char32_t>(c));
    starts.push_back(static_cast<std::uint32_t>(start));
    if (c <= 0xFFFF) {
      utf16.push_back(static_cast<UChar>(c));
      utf16_cp.push_back(index);
    } else {
      utf16.push_back(U16_LEAD(c));
      utf16.push_back(U16_TRAIL(c));
      // Both halves map to one code point: a one-byte letter and a four-byte emoji give starts {0,
      // 1, 5} and utf16_cp {0, 1, 1}.
      utf16_cp.push_back(index);
      utf16_cp.push_back(index);
    }
  }
  starts.push_back(static_cast<std::uint32_t>(text.size()));
}

std::size_t TextIndex::cp_at(std::size_t byte) const {
  // The end entry is left out, so an offset at or past the end gives the last code point; with
  // starts {0, 1, 5}, byte 3 gives 1.
  const auto it = std::upper_bound(starts.begin(), starts.end() - 1, byte);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::uint32_t TextIndex::byte_of_utf16(std::int32_t i) const {
  if (i < 0) return 0;
  const auto u = static_cast<std::size_t>(i);
  return u >= utf16_cp.size() ? starts.back() : starts[utf16_cp[u]];
}

}  // namespace plat::text::detail
