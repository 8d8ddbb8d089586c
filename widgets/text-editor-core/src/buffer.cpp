/*
 * Keeps the editor's text in one Nucleo and answers queries and edits addressed by character
 * offset, by line, or by line and column. Offsets and lines past the end are clamped or answered
 * with an empty result before the Nucleo sees them. Conversions between offsets and
 * line-and-column positions go through the start offset of a line, and the word lookup works on a
 * decoded copy of a single line.
 */
#include "text_editor_core/buffer.hpp"

#include <algorithm>

#include "plat/unicode/text.hpp"

namespace text_editor_core {

bool is_word_char(char32_t c) {
  return c == U'_' || plat::unicode::is_alphanumeric(c);
}

Buffer Buffer::from_str(std::string_view text) {
  Buffer b;
  b.nucleo_ = Nucleo::from_str(text);
  return b;
}

std::string Buffer::text() const {
  return nucleo_.text();
}

void Buffer::set_text(std::string_view text) {
  nucleo_ = Nucleo::from_str(text);
}

void Buffer::replace_all(std::string_view text) {
  set_text(text);
}

std::uint64_t Buffer::len_chars() const {
  return nucleo_.len_chars();
}

std::uint64_t Buffer::len_lines() const {
  return nucleo_.len_lines();
}

bool Buffer::is_empty() const {
  return len_chars() == 0;
}

std::string Buffer::line(std::uint64_t line) const {
  return line < len_lines() ? nucleo_.line_string(line) : std::string();
}

std::uint64_t Buffer::line_len_chars(std::uint64_t line) const {
  return line < len_lines() ? nucleo_.line_len_chars(line) : 0;
}

std::vector<std::uint64_t> Buffer::line_lens() const {
  return nucleo_.line_lens();
}

// Both ends are clamped first, so slice(3, 99) on a five-character text gives characters 3 and 4;
// a reversed range gives an empty string.
std::string Buffer::slice(std::uint64_t start, std::uint64_t end) const {
  const std::uint64_t a = std::min(start, len_chars());
  const std::uint64_t b = std::min(end, len_chars());
  return b > a ? nucleo_.slice(a, b) : std::string();
}

std::optional<char32_t> Buffer::char_at(std::uint64_t offset) const {
  if (offset >= len_chars()) return std::nullopt;
  return nucleo_.char_at(offset);
}

void Buffer::insert(std::uint64_t offset, std::string_view text) {
  nucleo_.insert(std::min(offset, len_chars()), text);
}

void Buffer::remove(std::uint64_t start, std::uint64_t end) {
  const std::uint64_t b = std::min(end, len_chars());
  // Testing start against the clamped end also keeps start in range, so it needs no clamp of its
  // own.
  if (start < b) nucleo_.remove(start, b);
}

std::uint64_t Buffer::char_to_byte(std::uint64_t offset) const {
  return nucleo_.char_to_byte(std::min(offset, len_chars()));
}

std::uint64_t Buffer::char_to_line(std::uint64_t offset) const {
  return nucleo_.char_to_line(std::min(offset, len_chars()));
}

std::uint64_t Buffer::line_to_byte(std::uint64_t line) const {
  return nucleo_.line_to_byte(std::min(line, len_lines()));
}

Nucleo::Point Buffer::char_to_point(std::uint64_t offset) const {
  return nucleo_.char_to_point(std::min(offset, len_chars()));
}

Pos Buffer::offset_to_pos(std::uint64_t offset) const {
  const std::uint64_t at = std::min(offset, len_chars());
  const std::uint64_t line = nucleo_.char_to_line(at);
  return {.line = line, .col = at - nucleo_.line_to_char(line)};
}

std::uint64_t Buffer::pos_to_offset(std::uint64_t line, std::uint64_t col) const {
  // The subtraction is unsigned: it relies on the Nucleo reporting at least one line even for an
  // empty text.
  const std::uint64_t l = std::min(line, len_lines() - 1);
  return nucleo_.line_to_char(l) + std::min(col, nucleo_.line_len_chars(l));
}

// Walks back from the column over word characters: in "let foo_b = 1" column 6 gives start 4 and
// the word "fo". A line past the end reads as empty and gives start 0 with no word.
WordPrefix Buffer::current_word_prefix(std::uint64_t line, std::uint64_t col) const {
  std::u32string chars = plat::unicode::to_utf32(this->line(line));
  // Were a line feed kept, a column past the end would land behind it and the walk back would stop
  // at once.
  std::erase(chars, U'\n');
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(col, chars.size()));
  std::size_t start = end;
  while (start > 0 && is_word_char(chars[start - 1]))
    --start;
  return {.start = start,
          .word = plat::unicode::to_utf8(std::u32string_view(chars).substr(start, end - start))};
}

}  // namespace text_editor_core
