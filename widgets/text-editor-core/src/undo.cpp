/*
 * Keeps the edit history as two stacks of deltas, the newest at the back of each. New edits enter
 * through push or push_coalesce, both of which empty the redo stack. undo and redo then move one
 * entry at a time across, so they need the buffer and cursor the deltas were recorded on.
 */
#include "text_editor_core/undo.hpp"

#include <algorithm>

#include "text_editor_core/scan.hpp"

namespace text_editor_core {

namespace {

bool pure_insertion(const EditDelta& d) {
  return d.removed.empty() && !d.inserted.empty();
}

}  // namespace

UndoStack::UndoStack() {
  undo_list.reserve(64);
}

UndoStack UndoStack::with_capacity(std::uint64_t n) {
  UndoStack s;
  s.undo_list = std::vector<EditDelta>();  // gives the default room back
  s.undo_list.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, 64)));
  s.limit = n;
  return s;
}

void UndoStack::push(EditDelta delta) {
  undo_list.push_back(std::move(delta));
  redo_list.clear();
  // With a limit of 3, a fourth entry erases one from the front, the oldest; a limit of 0 keeps
  // nothing.
  if (undo_list.size() > limit) {
    undo_list.erase(undo_list.begin(),
                    undo_list.begin() + static_cast<std::ptrdiff_t>(undo_list.size() - limit));
  }
}

void UndoStack::push_coalesce(EditDelta delta, bool coalesce) {
  if (coalesce && !undo_list.empty()) {
    EditDelta& top = undo_list.back();
    // After "ab" inserted at 10, only an insertion at 12 joins it, counted in characters; text
    // with a line break becomes its own step.
    if (!top.inserted.ends_with('\n') && !delta.inserted.contains('\n') && pure_insertion(top) &&
        pure_insertion(delta) && delta.offset == top.offset + scan::char_count(top.inserted)) {
      top.inserted += delta.inserted;
      top.cursor_after = delta.cursor_after;
      redo_list.clear();
      return;
    }
  }
  push(std::move(delta));
}

bool UndoStack::undo(Buffer& b, Cursor& cursor) {
  if (undo_list.empty()) return false;
  EditDelta entry = std::move(undo_list.back());
  undo_list.pop_back();
  entry.undo(b, cursor);
  redo_list.push_back(std::move(entry));
  return true;
}

bool UndoStack::redo(Buffer& b, Cursor& cursor) {
  if (redo_list.empty()) return false;
  EditDelta entry = std::move(redo_list.back());
  redo_list.pop_back();
  entry.apply(b, cursor);
  // Not push, which would drop the redo entries still waiting.
  undo_list.push_back(std::move(entry));
  return true;
}

void UndoStack::clear() {
  undo_list.clear();
  redo_list.clear();
}

}  // namespace text_editor_core
