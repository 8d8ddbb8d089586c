// undo: the bounded undo and redo history of one text, made of `EditDelta` records. Characters
// typed one after another merge into one step; text holding a line feed, a deletion, a jump of
// the caret or a replaced selection starts a new one. Entries keep only the changed text and two
// cursors, never a copy of the document.
//
//   UndoStack history;                                     // room for 64, at most 256 entries
//   history.push_coalesce(ops::replace_selection(b, c, "a"), true);
//   history.push_coalesce(ops::replace_selection(b, c, "b"), true);   // merged: "ab"
//   history.undo(b, c);                                    // both gone, the caret back
#pragma once

#include <cstdint>
#include <vector>

#include "text_editor_core/ops.hpp"

namespace text_editor_core {

struct UndoStack {
  std::vector<EditDelta> undo_list;  // oldest first; the last is undone first
  std::vector<EditDelta> redo_list;  // the last is redone first
  std::uint64_t limit = 256;         // the most entries undo_list keeps

  UndoStack();  // empty, room for 64 entries, limit 256
  // Empty, room for min(n, 64) entries, limit n (0 keeps nothing).
  static UndoStack with_capacity(std::uint64_t n);

  // Appends the delta, empties redo_list and drops the oldest entries past the limit.
  void push(EditDelta delta);
  // Merges the delta into the newest entry when `coalesce` is set and both are pure insertions,
  // the newest one not ending in a line feed, the delta holding none and continuing exactly
  // where the newest ended; otherwise as push.
  void push_coalesce(EditDelta delta, bool coalesce);

  // Takes back the newest entry (the cursor becomes its cursor_before) and keeps it for redo;
  // false, changing nothing, when there is none.
  bool undo(Buffer& b, Cursor& cursor);
  // Replays the newest undone entry (the cursor becomes its cursor_after); false when none.
  bool redo(Buffer& b, Cursor& cursor);
  void clear();  // both lists; the limit stays
};

}  // namespace text_editor_core
