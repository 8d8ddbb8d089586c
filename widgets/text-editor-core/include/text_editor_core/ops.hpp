// ops: every operation that changes text at one cursor — typing and pasting over the selection,
// deleting by character and by word, Enter with the line's indentation, indenting, dedenting,
// toggling line comments, moving and duplicating lines. Each edits the buffer, moves the cursor,
// and returns an `EditDelta` the undo history can replay; an operation with nothing to do returns
// none and changes nothing. Operations never touch clipboards, the history or other cursors: the
// multi-cursor editor runs one per cursor, from the highest caret offset down.
//
// A carriage return + line feed pair is one unit: Backspace after it and Delete before it remove
// both characters, and an edit that brings a carriage return and a line feed together around the
// caret leaves the caret past the pair. Block operations (indent, dedent, comment, line moves)
// work on whole lines, whatever break ends them, and edit the rope once per block.
//
//   Buffer b = Buffer::from_str("abc");
//   Cursor c{.anchor = Pos{0, 1}, .head = {0, 2}};
//   EditDelta d = ops::replace_selection(b, c, "xy");   // "axyc"; offset 1, removed "b"
//   d.undo(b, c);                                       // "abc", the selection back
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text_editor_core/buffer.hpp"
#include "text_editor_core/cursor.hpp"

namespace text_editor_core {

// One reversible edit: the document after it is the document before it with `removed`, starting
// at `offset` (characters), replaced by `inserted`.
struct EditDelta {
  Cursor cursor_before;
  Cursor cursor_after;
  std::string removed;
  std::string inserted;
  std::uint64_t offset = 0;
  bool operator==(const EditDelta&) const = default;

  // Replays the edit (ranges clamped to the document) and sets the cursor to cursor_after.
  void apply(Buffer& b, Cursor& cursor) const;
  // Takes it back and sets the cursor to cursor_before.
  void undo(Buffer& b, Cursor& cursor) const;
};

namespace ops {

// What swap_lines_text computes: the text at `start` to replace, and its replacement.
struct LineSwap {
  std::string removed;
  std::uint64_t start = 0;
  std::string inserted;
  bool operator==(const LineSwap&) const = default;
};

// The selection, or nothing at a plain caret, replaced by the text; the caret after it. Always a
// delta, with both strings empty when nothing changed. Ill-formed UTF-8 enters as U+FFFD.
EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view text);
// Backspace and Delete: the selection, else one character (a carriage return + line feed pair
// whole) before or after the caret. Delete leaves the cursor as it was.
std::optional<EditDelta> delete_backward(Buffer& b, Cursor& c);
std::optional<EditDelta> delete_forward(Buffer& b, Cursor& c);
// The selection, else up to where a word move without extending would go; none at a line's
// start or end.
std::optional<EditDelta> delete_word_backward(Buffer& b, Cursor& c);
std::optional<EditDelta> delete_word_forward(Buffer& b, Cursor& c);
// Enter: a line feed and the leading spaces and tabs of the caret's whole line.
EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c);

// The indentation unit: `tab_width` spaces with soft tabs, else one tab.
std::string indent_str(bool soft_tabs, std::uint64_t tab_width);
// Tab: the unit replaces a selection within one line; a selection over several lines gets the
// unit at the start of each of its lines and keeps its columns on the text.
EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, bool soft_tabs, std::uint64_t tab_width);
// Shift+Tab: up to `tab_width` leading spaces (soft tabs) or one leading tab off each line of the
// selection; the columns move back by the average amount removed per line.
std::optional<EditDelta> dedent(Buffer& b, Cursor& c, bool soft_tabs, std::uint64_t tab_width);
// Comments the selection's lines with "prefix " after their indentation, or uncomments them when
// every non-blank one is commented already; a selection ending at column 0 leaves that line out.
std::optional<EditDelta> toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix);

// Swap the caret's line with its neighbour; none on the first, respectively last, line.
std::optional<EditDelta> move_line_up(Buffer& b, Cursor& c);
std::optional<EditDelta> move_line_down(Buffer& b, Cursor& c);
// The caret's line again below itself; the caret follows to the copy.
EditDelta duplicate_line(Buffer& b, Cursor& c);
// Without editing: the replacement that swaps lines i and i + 1, each line moving with its own
// break (the last line has none, so the other line's break goes between them). None when i + 1
// is not a line.
std::optional<LineSwap> swap_lines_text(const Buffer& b, std::uint64_t i);

}  // namespace ops
}  // namespace text_editor_core
