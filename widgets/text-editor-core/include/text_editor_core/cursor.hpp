// cursor: a caret with an optional selection in a `Buffer`, and every caret move the editors
// offer. Moves are pure computations on the cursor and a read-only buffer.
//
// A cursor's fields are not kept valid against the buffer: after an edit `head` may point past a
// line or past the document, so every operation first clamps (line to the last line, column to
// that line's length). Since a line's length leaves out a final carriage return + line feed pair,
// no caret ever stands between the two: moves pass the pair as one unit, and word moves and word
// selections stop before it as they stop before a line feed. At the end of a line ended by any
// other break the caret shares its offset with the next line's start.
//
// Every move takes `extend`: false drops the selection; true keeps a present anchor, or sets it
// to where the caret was, so the selection grows from there. Vertical moves keep `goal_col`;
// every other move sets it to the new column.
//
//   Cursor c;                                  // 0:0, no selection
//   c.move_word_right(buffer, true);           // selects the first word
//   auto [start, end] = c.selection_range(buffer);
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "text_editor_core/buffer.hpp"

namespace text_editor_core {

struct Cursor {
  std::optional<Pos> anchor;  // the fixed end of the selection; none for a plain caret
  Pos head;                   // the caret, the moving end
  std::uint64_t goal_col = 0;
  bool operator==(const Cursor&) const = default;

  // One character; at column 0 to the previous line's end, at a line's end to the next line's
  // start; the ends of the document stop the caret.
  void move_left(const Buffer& b, bool extend);
  void move_right(const Buffer& b, bool extend);
  // One line, or `rows` lines, at min(goal_col, that line's length); moving up from line 0 goes
  // to column 0, moving down from the last line to its end.
  void move_up(const Buffer& b, bool extend);
  void move_down(const Buffer& b, bool extend);
  void move_page_up(const Buffer& b, std::uint64_t rows, bool extend);
  void move_page_down(const Buffer& b, std::uint64_t rows, bool extend);
  // Smart home: to the first non-blank column, or to column 0 when already there.
  void move_home(const Buffer& b, bool extend);
  void move_end(const Buffer& b, bool extend);
  void move_doc_start(const Buffer& b, bool extend);
  void move_doc_end(const Buffer& b, bool extend);
  // To the start of the current or previous word, or of the next one (or the line's end); never
  // past a line feed.
  void move_word_left(const Buffer& b, bool extend);
  void move_word_right(const Buffer& b, bool extend);

  // A plain caret at the clamped position.
  void set_caret(const Buffer& b, std::uint64_t line, std::uint64_t col);

  // The run of one character class (word, space, other) around the clamped position, as on a
  // double click; a caret just after a word selects that word; a line feed is never selected.
  static Cursor select_word(const Buffer& b, std::uint64_t line, std::uint64_t col);
  // The lines between blank lines around the clamped line (a blank line alone), as on a triple
  // click; the selection stops before the last line's break.
  static Cursor select_paragraph(const Buffer& b, std::uint64_t line);

  // The clamped offsets of anchor and head in ascending order; both the caret's without anchor.
  std::pair<std::uint64_t, std::uint64_t> selection_range(const Buffer& b) const;
  bool has_selection() const { return anchor && *anchor != head; }
};

}  // namespace text_editor_core
