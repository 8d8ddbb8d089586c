// area: the multi-line text area on a TextInputState made with `TextInputState::multiline`. The
// text is soft-wrapped into visual rows that fit the measured box width; pointer positions map
// to (line, column) in two dimensions; Up, Down, Home and End move by visual rows. The area's
// operations are members of TextInputState (text_input.hpp); these are the free functions.
//
// Lines here are the text split at line feeds only. Carets go through character offsets, so a
// text holding other breaks (U+2028, a pasted carriage return) keeps them on the right line:
//
//   TextInputState s = TextInputState::multiline();
//   s.set_text("abcd efgh");
//   s.fijar_ancho_caja(74.f);   // room for 6 characters of 10 px: rows 0..5 and 5..9
//   s.move_horizontal_visual(true, false);   // End on row 0: column 4, before the space
//
// Row r starts at y = pad_top + r × line_height − scroll_y, its text at x = pad_left, in the
// area's box. Every operation lays the whole text out again; nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_input/text_input.hpp"

namespace text_input::area {

// One visual row: characters start..end (end excluded) of a line.
struct VisualRow {
  std::uint64_t line = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const VisualRow&) const = default;
};

// Greedy wrapping at the last space (U+0020) that fits, else inside the word, with at least one
// character a row; one row per line when wrap_width <= 1. Never empty.
std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width, const Metricas& m);
// The row holding a caret: the first of its line with start <= column < end; else the last
// ending at the column; else 0. A caret at a wrap point belongs to the row that starts there.
std::uint64_t caret_vrow(const std::vector<VisualRow>& rows, std::uint64_t line, std::uint64_t col);
// Piece i of the text split at "\n"; "" past the last.
std::string nth_line(std::string_view text, std::uint64_t i);
// Width of the line's characters a..b through this thread's measurer; 0 when a >= b.
float seg_width(std::string_view line, std::uint64_t a, std::uint64_t b, const Metricas& m);

}  // namespace text_input::area
