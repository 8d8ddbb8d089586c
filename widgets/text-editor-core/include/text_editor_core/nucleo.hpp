// Nucleo: the thin layer under `Buffer` and the one place that names the rope, so the container
// can change without touching anything else. Each operation is the rope's own, unclamped: the
// bounds in the comments are preconditions, and a call outside them stops the process with one
// diagnostic line. `Buffer` and the edit operations clamp before they call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/rope.hpp"

namespace text_editor_core {

class Nucleo {
 public:
  Nucleo() = default;  // empty
  static Nucleo from_str(std::string_view text);

  std::string text() const;
  std::uint64_t len_chars() const { return rope_.len_chars(); }
  std::uint64_t len_lines() const { return rope_.len_lines(); }  // breaks + 1

  std::string slice(std::uint64_t start, std::uint64_t end) const;  // start <= end <= len
  void insert(std::uint64_t offset, std::string_view text);         // offset <= len
  void remove(std::uint64_t start, std::uint64_t end);              // start <= end <= len
  char32_t char_at(std::uint64_t offset) const;                     // offset < len

  std::uint64_t char_to_byte(std::uint64_t offset) const;  // offset <= len
  std::uint64_t char_to_line(std::uint64_t offset) const;  // offset <= len
  // line <= len_lines; len_lines gives the end of the document.
  std::uint64_t line_to_char(std::uint64_t line) const;
  std::uint64_t line_to_byte(std::uint64_t line) const;
  // Rows end at line feeds alone, columns count bytes: the syntax parser's positions.
  using Point = plat::rope::Point;
  Point char_to_point(std::uint64_t offset) const { return rope_.char_to_point(offset); }  // <= len

  // A line's length: its characters without a final line feed, and without the carriage return
  // of a final carriage return + line feed pair (the pair is one unit: no column falls inside
  // it). Any other break character counts. line < len_lines.
  std::uint64_t line_len_chars(std::uint64_t line) const;
  std::string line_string(std::uint64_t line) const;  // with its break; line < len_lines
  std::vector<std::uint64_t> line_lens() const;       // one pass over the document

  // Reads characters on either side of an offset (<= len), a chunk at a time: next() and prev()
  // give the character after or before and move over it. Valid while the text is unchanged.
  using Chars = plat::rope::Chars;
  Chars chars_at(std::uint64_t offset) const { return Chars(rope_, offset); }
  // Every line's text with its break, in order (len_lines calls), read a chunk at a time: a line
  // inside one chunk comes as a view of it, a longer one gathered first. For whole-text passes
  // that would otherwise look every line up.
  void for_each_line(const std::function<void(std::uint64_t line, std::string_view text)>& visit) const;
  // The chunk holding the character at the offset (offset < len) and where it starts.
  plat::rope::ChunkAt chunk_at(std::uint64_t offset) const { return rope_.chunk_at(offset); }
  // Cuts the first line of a text, by the same rules, off its front and returns it with its
  // break; a text without a break comes whole.
  static std::string_view take_line(std::string_view& text) { return plat::rope::take_line(text); }

 private:
  plat::rope::Rope rope_;
};

}  // namespace text_editor_core
