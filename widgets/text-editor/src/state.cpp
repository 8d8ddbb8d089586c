// Construction, text access, the cursor set, clicks and pointer drags.
#include "text_editor/state.hpp"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "detail.hpp"
#include "plat/num.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace scan = text_editor_core::scan;

namespace {

// The longest pause between two clicks of one series; a pause of exactly this length still counts.
constexpr auto kSeriesGap = std::chrono::milliseconds(450);

using detail::kTextLeft;
using detail::kTextTop;
using detail::non_negative;

bool pos_less(const Pos& a, const Pos& b) {
  return std::tie(a.line, a.col) < std::tie(b.line, b.col);
}

}  // namespace

EditorState EditorState::with_options(EditorOptions options) {
  EditorState s;
  s.options = std::move(options);
  return s;
}

void EditorState::set_text(std::string_view text) {
  buffer.set_text(text);
  guard_lines.clear();
  // Relies on the buffer having at least one line even when the text is empty, or the subtraction
  // would wrap.
  const std::uint64_t last = buffer.len_lines() - 1;
  cursor.set_caret(buffer, last, buffer.line_len_chars(last));
  undo.clear();
  // The revision is part of the wrap key, so the next preparar_ajuste rebuilds the map even if the
  // new text has as many lines as the old one.
  ++revision;
  if (highlight_cache) text_editor_core::highlight::invalidate_tree_cache(highlight_cache->tree);
}

std::string EditorState::text() const {
  return buffer.text();
}

std::optional<std::string> EditorState::selected_text() const {
  if (!cursor.has_selection()) return std::nullopt;
  const auto [start, end] = cursor.selection_range(buffer);
  // An anchor that sits on the caret counts as no selection: the result is nullopt, not an empty
  // string.
  if (start == end) return std::nullopt;
  return buffer.slice(start, end);
}

std::uint64_t EditorState::line_count() const {
  return buffer.len_lines();
}

std::optional<std::string> EditorState::linea_o_nada(std::uint64_t line) const {
  if (line >= line_count()) return std::nullopt;
  return buffer.line(line);
}

bool EditorState::is_empty() const {
  return buffer.is_empty();
}

bool EditorState::has_selection() const {
  return cursor.has_selection();
}

void EditorState::select_all() {
  extra_cursors.clear();
  const std::uint64_t last = line_count() - 1;
  const std::uint64_t len = buffer.line_len_chars(last);
  // The anchor goes at the start and the caret at the end, so a later extend_selection_to moves
  // the end and keeps the start.
  cursor = {.anchor = Pos{}, .head = {.line = last, .col = len}, .goal_col = len};
}

void EditorState::add_cursor_at(std::uint64_t line, std::uint64_t col) {
  const Pos at = scan::clamp(buffer, {.line = line, .col = col});
  for (const Cursor& c : all_cursors()) {
    // Heads are compared after clamping, because two different stored positions can clamp to the
    // same caret.
    if (scan::clamp(buffer, c.head) == at) return;
  }
  extra_cursors.push_back({.head = at, .goal_col = at.col});
}

void EditorState::dedupe_cursors() {
  if (extra_cursors.empty()) return;
  // Each caret with its place in the order (0 the primary); sorted by caret, a run of equal
  // carets starts with the cursor that comes first.
  std::vector<std::pair<Pos, std::size_t>> carets;
  carets.reserve(1 + extra_cursors.size());
  for (std::size_t i = 0; i < 1 + extra_cursors.size(); ++i)
    carets.emplace_back(scan::clamp(buffer, all_cursors()[i].head), i);
  // The sort has to be stable: among equal carets the lower index stays first and survives, so the
  // primary, index 0, is never the one dropped.
  std::stable_sort(carets.begin(), carets.end(),
                   [](const auto& a, const auto& b) { return pos_less(a.first, b.first); });
  std::vector<bool> dropped(1 + extra_cursors.size(), false);
  bool any = false;
  for (std::size_t i = 1; i < carets.size(); ++i) {
    // With the primary at 2:3 and extras at 1:0 and 2:3, the order is 1:0, 2:3 (primary), 2:3
    // (extra), and only the last is marked.
    if (carets[i].first == carets[i - 1].first) dropped[carets[i].second] = any = true;
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < extra_cursors.size(); ++i) {
    // Index 0 of dropped is the primary, hence the + 1. The survivors move down in place and keep
    // their order; kept never passes i, so no unread cursor is overwritten.
    if (!dropped[i + 1]) extra_cursors[kept++] = extra_cursors[i];
  }
  extra_cursors.resize(kept);
}

void EditorState::set_caret_at(std::uint64_t line, std::uint64_t col) {
  cursor.set_caret(buffer, line, col);
  state::snap_cursor_off_guard(cursor, buffer, guard_lines, 0);
}

void EditorState::extend_selection_to(std::uint64_t line, std::uint64_t col) {
  const Pos at = scan::clamp(buffer, {.line = line, .col = col});
  // The anchor has to be taken before the head moves, or the selection would start out empty. An
  // anchor already there stays, so repeated calls all stretch from the same point.
  if (!cursor.anchor) cursor.anchor = cursor.head;
  cursor.head = at;
  cursor.goal_col = at.col;
}

void EditorState::select_word_at(std::uint64_t line, std::uint64_t col) {
  cursor = Cursor::select_word(buffer, line, col);
}

void EditorState::select_paragraph_at(std::uint64_t line) {
  cursor = Cursor::select_paragraph(buffer, line);
}

void EditorState::register_click_at(std::uint64_t line, std::uint64_t col, ClickTime t) {
  // A click continues the series when it comes soon enough, on the same line and at most one
  // column away. A time earlier than the last click's counts as no pause.
  const bool continues =
      last_click_time &&
      std::max(t - *last_click_time, ClickTime::duration::zero()) <= kSeriesGap &&
      line == last_click_line &&
      (col > last_click_col ? col - last_click_col : last_click_col - col) <= 1;
  // Runs 1, 2, 3 and back to 1, so a fourth quick click places a plain caret again.
  click_count = continues ? click_count % 3 + 1 : 1;
  last_click_time = t;
  // The comparison is with the latest click, not the first of the series: clicks at columns 5, 6
  // and 7 still make a triple click.
  last_click_line = line;
  last_click_col = col;
  // Without this, a drag from the same point as the previous one would look like its continuation
  // in pointer_drag and go on from the old drag_delta.
  drag_origin.reset();
  follow_caret = true;
  if (click_count == 2) {
    select_word_at(line, col);
  } else if (click_count == 3) {
    select_paragraph_at(line);
  } else {
    set_caret_at(line, col);
  }
}

void EditorState::register_click(std::uint64_t line, std::uint64_t col) {
  register_click_at(line, col, plat::sys::system_monotonic_clock().now());
}

void EditorState::click_en_at(const Viewport& viewport, float x, float y, ClickTime t) {
  // The wrap map must fit this viewport before pos_en turns the pointer into a line and column.
  preparar_ajuste(viewport.ancho, viewport.metricas);
  const Pos at = pos_en(viewport, x, y);
  register_click_at(at.line, at.col, t);
  follow_caret = true;
}

void EditorState::click_en(const Viewport& viewport, float x, float y) {
  click_en_at(viewport, x, y, plat::sys::system_monotonic_clock().now());
}

void EditorState::arrastrar_a(const Viewport& viewport, float x, float y) {
  preparar_ajuste(viewport.ancho, viewport.metricas);
  const Pos at = pos_en(viewport, x, y);
  extend_selection_to(at.line, at.col);
  follow_caret = true;
}

// Here x and y are the point where the drag began, the same on each call of one drag, while dx and
// dy are the movement since the last call. The running total is kept in drag_delta.
void EditorState::pointer_drag(const EditorMetrics& metrics, float x, float y, float dx, float dy) {
  const auto line_at = [&](float py) {
    const auto row = plat::num::saturating_cast<std::uint64_t>(non_negative(py - kTextTop) /
                                                               metrics.line_height);
    // Saturates instead of wrapping, so a pointer far below the text can't come out as a line near
    // the top.
    return row > UINT64_MAX - scroll_row ? UINT64_MAX : scroll_row + row;
  };
  const auto col_at = [&](float px) {
    // The editor measures with an advance of at least 0.01 px; halves round up.
    const float advance = metrics.char_width > 0.01f ? metrics.char_width : 0.01f;
    // Picks the nearest gap between characters: with an advance of 10, 24 px into the text gives
    // column 2 and 25 px gives column 3.
    return plat::num::saturating_cast<std::uint64_t>(non_negative(px - kTextLeft) / advance + 0.5f);
  };

  DragPoint sum;
  // An empty drag_origin differs from any point, so the first call after a click also starts a new
  // drag: the caret goes to the origin and the total starts at zero.
  if (drag_origin != DragPoint{x, y}) {
    cursor.set_caret(buffer, line_at(y), col_at(x));
    state::snap_cursor_off_guard(cursor, buffer, guard_lines, 0);
    drag_origin = DragPoint{x, y};
  } else {
    sum = drag_delta;
  }
  sum = {.x = sum.x + dx, .y = sum.y + dy};
  drag_delta = sum;
  // For an origin at x 100 and two calls with dx 5 and 7, the second one puts the caret under x
  // 112.
  const Pos at = scan::clamp(buffer, {.line = line_at(y + sum.y), .col = col_at(x + sum.x)});
  if (!cursor.anchor) cursor.anchor = cursor.head;
  cursor.head = at;
  cursor.goal_col = at.col;
  follow_caret = true;
}

}  // namespace text_editor
