// The record that tells the syntax highlighter's incremental parser what an edit changed: the
// bytes from start_byte to old_end_byte became the bytes from start_byte to new_end_byte. Points
// are counted as the parser counts them: rows end at line feeds alone (a vertical tab, a form
// feed, a lone carriage return, U+0085, U+2028 and U+2029 do not start a row) and columns are
// bytes within the row.
#pragma once

#include <cstdint>

namespace text_editor {

struct Point {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  bool operator==(const Point&) const = default;
};

struct InputEdit {
  std::uint64_t start_byte = 0;
  std::uint64_t old_end_byte = 0;
  std::uint64_t new_end_byte = 0;
  Point start_point;
  Point old_end_point;
  Point new_end_point;
  bool operator==(const InputEdit&) const = default;
};

}  // namespace text_editor
