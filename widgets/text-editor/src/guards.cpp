// Guard lines: lines on which no caret may rest.
#include <algorithm>

#include "text_editor/state.hpp"

namespace text_editor {

namespace {

// The first line from `line` in steps of `step` (±1) that is not a guard line, inside 0..n − 1.
std::optional<std::uint64_t> free_line(std::span<const std::uint64_t> guards, std::uint64_t line,
                                       std::uint64_t n, int step) {
  // The line moves before it is tested, so the starting line is never the answer, and the edge is
  // checked first so that it cannot step outside the text.
  for (;;) {
    if (step < 0 ? line == 0 : line + 1 >= n) return std::nullopt;
    line = step < 0 ? line - 1 : line + 1;
    if (!std::binary_search(guards.begin(), guards.end(), line)) return line;
  }
}

}  // namespace

void EditorState::set_guard_lines(std::vector<std::uint64_t> lines) {
  // The lookups here are binary searches, which need this order.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  guard_lines = std::move(lines);
}

bool EditorState::is_guard_line(std::uint64_t line) const {
  return std::binary_search(guard_lines.begin(), guard_lines.end(), line);
}

// Two carets may land on the same line and column; merging them is left to the caller, as
// apply_key_with_clipboard does.
void EditorState::snap_off_guards(std::int32_t direction) {
  if (guard_lines.empty()) return;
  state::snap_cursor_off_guard(cursor, buffer, guard_lines, direction);
  for (Cursor& c : extra_cursors)
    state::snap_cursor_off_guard(c, buffer, guard_lines, direction);
}

namespace state {

void snap_cursor_off_guard(Cursor& cursor, const Buffer& buffer,
                           std::span<const std::uint64_t> guards, std::int32_t direction) {
  const std::uint64_t n = buffer.len_lines();
  if (guards.empty() || n == 0) return;
  const std::uint64_t line = std::min(cursor.head.line, n - 1);
  if (!std::binary_search(guards.begin(), guards.end(), line)) return;
  const int first = direction < 0 ? -1 : 1;
  std::optional<std::uint64_t> target = free_line(guards, line, n, first);
  if (!target) target = free_line(guards, line, n, -first);
  if (!target) return;
  // Snapping drops any selection. The column comes from goal_col, cut to the new line's length.
  cursor.anchor.reset();
  cursor.head = {.line = *target, .col = std::min(cursor.goal_col, buffer.line_len_chars(*target))};
}

}  // namespace state
}  // namespace text_editor
