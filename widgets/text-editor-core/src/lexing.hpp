// Character tests and scans that every colouring routine shares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plat/unicode/text.hpp"
#include "text_editor_core/highlight.hpp"

namespace text_editor_core::lexing {

inline bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
inline bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
inline bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// "A" to "Z", or above U+00BF an upper-case letter; Latin-1's other capitals do not count.
inline bool is_capital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c > 0xBF && plat::unicode::is_uppercase(c));
}

// Whether `c` is one of `set`.
inline bool one_of(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}

// Whether `text` occurs in `line` at `at` (at most the line's length).
inline bool starts_at(std::u32string_view line, std::size_t at, std::u32string_view text) {
  return text.size() <= line.size() - at && line.substr(at, text.size()) == text;
}

// The end of the quoted string that opens at `at`: after the next character equal to the opening
// one, a backslash that is not the line's last character skipping the one after it; the end of
// the line when the string is not closed.
inline std::size_t quoted_end(std::u32string_view line, std::size_t at) {
  const char32_t quote = line[at];
  std::size_t i = at + 1;
  while (i < line.size()) {
    if (line[i] == U'\\' && i + 1 < line.size()) {
      i += 2;
    } else if (line[i++] == quote) {
      return i;
    }
  }
  return line.size();
}

// The result of `colour(line)` for the characters of every line of `text`, in order. Each line
// is turned into characters once.
template <class Colour>
highlight::LineSpans by_line(std::string_view text, Colour&& colour) {
  highlight::LineSpans out;
  for (std::string_view source : highlight::iterate_lines(text)) {
    const std::u32string line = plat::unicode::to_utf32(source);
    out.push_back(colour(std::u32string_view(line)));
  }
  return out;
}

// One span of `kind` over the whole line, empty for an empty line.
inline std::vector<highlight::Span> whole_line(std::u32string_view line,
                                               highlight::HighlightKind kind) {
  return {highlight::Span{0, line.size(), kind}};
}

}  // namespace text_editor_core::lexing
