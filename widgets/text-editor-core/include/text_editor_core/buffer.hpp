// buffer: the document under every text field and editor of the toolkit, and what cursors, edit
// operations, search, folding and layout ask of it. Positions are characters (Unicode scalar
// values) or line and column pairs; byte offsets exist only for the syntax highlighter's parser.
//
// Every operation clamps its arguments to the document, so no position a caller passes can be out
// of range: lookups beyond the end give empty strings, zero lengths or no character.
//
// Lines end at line feed, vertical tab, form feed, carriage return, carriage return + line feed
// (one break), U+0085, U+2028 and U+2029. A line's length leaves out a final line feed, or a
// final carriage return + line feed pair whole; other break characters count, so the caret at
// the end of such a line shares its offset with the next line's start.
//
// Text that is not valid UTF-8 enters with each ill-formed subpart replaced by U+FFFD.
//
//   Buffer b = Buffer::from_str("let foo_bar\r\nx");
//   b.len_lines();                  // 2
//   b.line_len_chars(0);            // 11
//   b.pos_to_offset(0, 99);         // 11: the end of line 0, before its break
//   b.current_word_prefix(0, 11);   // {4, "foo_bar"}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_editor_core/nucleo.hpp"

namespace text_editor_core {

// A line (from 0) and a column in characters within it.
struct Pos {
  std::uint64_t line = 0;
  std::uint64_t col = 0;
  bool operator==(const Pos&) const = default;
};

// Word characters: Unicode alphabetic or numeric, and "_".
bool is_word_char(char32_t c);

// The word characters that end at a column, and the column where they start.
struct WordPrefix {
  std::uint64_t start = 0;
  std::string word;
  bool operator==(const WordPrefix&) const = default;
};

class Buffer {
 public:
  Buffer() = default;  // an empty document
  static Buffer from_str(std::string_view text);

  std::string text() const;
  void set_text(std::string_view text);  // nothing of the old content remains
  void replace_all(std::string_view text);

  std::uint64_t len_chars() const;
  std::uint64_t len_lines() const;  // never below 1
  bool is_empty() const;

  std::string line(std::uint64_t line) const;              // with its break; "" past the last line
  std::uint64_t line_len_chars(std::uint64_t line) const;  // 0 past the last line
  std::vector<std::uint64_t> line_lens() const;            // len_lines entries

  // start and end clamped to the length; "" when the clamped end is not after the start.
  std::string slice(std::uint64_t start, std::uint64_t end) const;
  std::optional<char32_t> char_at(std::uint64_t offset) const;

  void insert(std::uint64_t offset, std::string_view text);  // at the clamped offset
  // Removes start..min(end, length) when that range is not empty.
  void remove(std::uint64_t start, std::uint64_t end);

  std::uint64_t char_to_byte(std::uint64_t offset) const;
  // The offset just after a break belongs to the next line; the length to the last line.
  std::uint64_t char_to_line(std::uint64_t offset) const;
  // The line clamped to len_lines, which gives the byte length.
  std::uint64_t line_to_byte(std::uint64_t line) const;
  // The clamped offset as the parser counts: the line feeds before it, and the bytes since the
  // last one. Lines ended by other breaks do not start a parser row.
  Nucleo::Point char_to_point(std::uint64_t offset) const;

  Pos offset_to_pos(std::uint64_t offset) const;
  // The line clamped to the last line, the column to that line's length.
  std::uint64_t pos_to_offset(std::uint64_t line, std::uint64_t col) const;

  // On the line's characters leaving out every line feed: the word characters just before the
  // column (clamped to their count).
  WordPrefix current_word_prefix(std::uint64_t line, std::uint64_t col) const;

  // The unclamped layer, for edit operations that clamp themselves.
  const Nucleo& nucleo() const { return nucleo_; }
  Nucleo& nucleo() { return nucleo_; }

 private:
  Nucleo nucleo_;
};

}  // namespace text_editor_core
