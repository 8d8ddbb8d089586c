/*
 * Limits positions to lines and columns the buffer has, moves offsets out of the middle of a CRLF
 * pair, and counts the characters of UTF-8 text.
 */
#include "text_editor_core/scan.hpp"

#include <algorithm>

namespace text_editor_core::scan {

Pos clamp(const Buffer& b, Pos p) {
  const std::uint64_t line = std::min(p.line, b.len_lines() - 1);
  return {.line = line, .col = std::min(p.col, b.line_len_chars(line))};
}

bool inside_pair(const Buffer& b, std::uint64_t offset) {
  return offset > 0 && b.char_at(offset - 1) == U'\r' && b.char_at(offset) == U'\n';
}

Pos settle(const Buffer& b, std::uint64_t offset) {
  return b.offset_to_pos(inside_pair(b, offset) ? offset + 1 : offset);
}

std::uint64_t char_count(std::string_view utf8) {
  // Continuation bytes are skipped, so "é", two bytes, counts once.
  return static_cast<std::uint64_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace text_editor_core::scan
