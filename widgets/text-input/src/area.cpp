/*
 * Maps between three views of a multi-line text: wrapped visual rows, (line, column) over the text
 * split at line feeds, and the editor buffer's own positions. Pointer and movement operations lay
 * the text out with the current box width and metrics, choose a row and column, turn that into a
 * character offset, and let the buffer translate the offset. Events enter through
 * `handle_area_at`, which sends plain arrows, Home, End and the pointer here and other keys to the
 * field's shared key handling. `goal_x` carries the horizontal target from one vertical move to
 * the next, and `drag_anchor` with `dragging` carries a drag between its events.
 */
#include "text_input/area.hpp"

#include <algorithm>
#include <cmath>

#include "plat/sys/clock.hpp"
#include "plat/unicode/text.hpp"
#include "utf8.hpp"

namespace text_input {

namespace area {

namespace {

// Gives at least one piece: an empty text yields one empty line, and a final "\n" adds an empty
// last line. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  lines.push_back(text.substr(from));
  return lines;
}

// The rows of one line of n > 0 characters that does not fit.
void wrap_line(std::vector<VisualRow>& rows, std::uint64_t li, std::string_view line,
               std::uint64_t n, float wrap, const Metricas& m) {
  const std::u32string chars = plat::unicode::to_utf32(line);
  // The measurer leaves out trailing white space, so a space at the end of a row takes no room: a
  // word that exactly fills the width keeps the space after it on its row.
  const auto fits = [&](std::uint64_t a, std::uint64_t b) {
    return seg_width(line, a, b, m) <= wrap;
  };
  std::uint64_t k = 0;
  while (k < n) {
    // Probe k+1, k+2, k+4, … then search between the last end that fits and the first that fails.
    std::uint64_t good = k;
    std::optional<std::uint64_t> bad;
    // Doubling the step keeps the measured stretches near one row long, however long the line is.
    // For "abcd efgh" at 60 px with 10 px characters, ends 1, 2 and 4 fit and 8 fails; the search
    // then tries 6 (fits) and 7 (fails), so e = 6.
    for (std::uint64_t step = 1;; step *= 2) {
      const std::uint64_t end = std::min(k + step, n);
      if (!fits(k, end)) {
        bad = end;
        break;
      }
      good = end;
      if (end == n) break;
    }
    std::uint64_t e = good;
    if (bad) {
      std::uint64_t lo = good, hi = *bad;
      while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (fits(k, mid) ? lo : hi) = mid;
      }
      e = lo;
    }
    // When not even one character fits, e is still k; taking k + 1 gives the row a character and
    // keeps the outer loop moving.
    const std::uint64_t least = std::max(e, k + 1);
    const std::uint64_t e1 = std::min(n, least);
    std::uint64_t row_end = e1;
    if (least >= n) {
      row_end = n;
    } else {
      // Goes back to just after the last space, so the space stays on the row it ends. With e1 = 6
      // in "abcd efgh" the space at index 4 gives row 0..5, and the next row starts at "e".
      // Without a space in reach, row_end stays at e1 and the word is split.
      for (std::uint64_t i = e1; i > k; --i) {
        if (chars[i - 1] == U' ') {
          row_end = i;
          break;
        }
      }
    }
    rows.push_back({li, k, row_end});
    k = row_end;
  }
}

}  // namespace

std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width, const Metricas& m) {
  std::vector<VisualRow> rows;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::uint64_t li = 0; li < lines.size(); ++li) {
    const std::uint64_t n = utf8::count(lines[li]);
    // The empty line needs its own 0..0 row here, because `wrap_line` would add none for n = 0 and
    // the caret would have no row to stand on.
    if (wrap_width <= 1.f || n == 0 || wrap_width >= seg_width(lines[li], 0, n, m))
      rows.push_back({li, 0, n});
    else
      wrap_line(rows, li, lines[li], n, wrap_width, m);
  }
  return rows;
}

std::uint64_t caret_vrow(const std::vector<VisualRow>& rows, std::uint64_t line,
                         std::uint64_t col) {
  // With rows 0..5 and 5..9, column 5 is found here as row 1, while column 9 lies in no half-open
  // range and falls to the second loop. That loop also finds empty rows, whose start equals their
  // end.
  for (std::uint64_t i = 0; i < rows.size(); ++i)
    if (rows[i].line == line && rows[i].start <= col && col < rows[i].end) return i;
  for (std::uint64_t i = rows.size(); i > 0; --i)
    if (rows[i - 1].line == line && rows[i - 1].end == col) return i - 1;
  return 0;
}

std::string nth_line(std::string_view text, std::uint64_t i) {
  const std::vector<std::string_view> lines = split_lines(text);
  return i < lines.size() ? std::string(lines[i]) : std::string();
}

float seg_width(std::string_view line, std::uint64_t a, std::uint64_t b, const Metricas& m) {
  if (a >= b) return 0.f;
  return medir_crudo(utf8::chars(line, a, b), m);
}

}  // namespace area

namespace {

using area::VisualRow;

// Kept apart from the buffer's own line and column, which may count breaks other than "\n"; the
// two are converted only through a character offset.
struct SplitPos {
  std::uint64_t line = 0;
  std::uint64_t col = 0;
};

// A character offset as (line, column) over the text split at line feeds, and back (clamped).
SplitPos split_of_offset(std::string_view text, std::uint64_t offset) {
  SplitPos p;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < offset && at < text.size(); ++i) {
    const auto s = plat::unicode::next_scalar(text.substr(at));
    at += s.length;
    if (s.value == U'\n') {
      ++p.line;
      p.col = 0;
    } else {
      ++p.col;
    }
  }
  return p;
}

std::uint64_t offset_of_split(std::string_view text, std::uint64_t line, std::uint64_t col) {
  std::uint64_t offset = 0, l = 0, c = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto s = plat::unicode::next_scalar(text.substr(at));
    // Stopping at the line feed clamps a column that is too large to the end of its line: (0, 9)
    // in "ab\ncd" gives offset 2. A line past the last runs through to the length of the text.
    if (l == line && (c == col || s.value == U'\n')) return offset;
    at += s.length;
    ++offset;
    if (s.value == U'\n') {
      if (l == line) return offset - 1;
      ++l;
      c = 0;
    } else {
      ++c;
    }
  }
  return offset;
}

ClickTime area_now() {
  return plat::sys::system_monotonic_clock().now();
}

}  // namespace

float TextInputState::wrap_width() const {
  const float w = box_width.get();
  // Written as a negation so that a NaN width also ends here. The result 0 makes `visual_layout`
  // give one row per line, as happens before the box has been measured.
  if (!(w > 1.f)) return 0.f;
  const Metricas m = metricas();
  return std::max(w - m.pad_left - m.pad_right, 0.f);
}

void TextInputState::fijar_ancho_caja(float w) {
  // A negative or NaN width is stored as 0. The cell is shared, so copies of this state see the
  // new width too.
  box_width.set(w > 0.f ? w : 0.f);
}

std::uint64_t TextInputState::renglones_visuales() const {
  return renglones_visuales_de(text());
}

std::uint64_t TextInputState::renglones_visuales_de(std::string_view t) const {
  return area::visual_layout(t, wrap_width(), metricas()).size();
}

namespace {

// The primary caret over the text split at line feeds.
SplitPos caret_split(const EditorState& e, std::string_view text) {
  return split_of_offset(text, e.buffer.pos_to_offset(e.cursor.head.line, e.cursor.head.col));
}

}  // namespace

std::uint64_t TextInputState::vrow_del_caret() const {
  const std::string t = text();
  const SplitPos c = caret_split(editor, t);
  return area::caret_vrow(area::visual_layout(t, wrap_width(), metricas()), c.line, c.col);
}

bool TextInputState::en_primer_renglon_visual() const {
  return vrow_del_caret() == 0;
}

bool TextInputState::en_ultimo_renglon_visual() const {
  return vrow_del_caret() + 1 >= std::max<std::uint64_t>(renglones_visuales(), 1);
}

float TextInputState::ancho_caracter() const {
  return medir_crudo("0", metricas());
}

std::pair<std::uint64_t, std::uint64_t> TextInputState::avance_en_renglon() const {
  // The floor of 1 px keeps the division finite when "0" measures nothing. A wrap width of 60 with
  // 10 px characters gives b = 6; no wrap width gives b = 1.
  const float per = std::max(ancho_caracter(), 1.f);
  const auto b = std::max<std::uint64_t>(static_cast<std::uint64_t>(wrap_width() / per), 1);
  const auto rows = area::visual_layout(text(), wrap_width(), metricas());
  // A single row reports its real length, so "abc" gives {3, 6} at that width, while two or more
  // rows report the full b. `rows[0]` exists because a layout has at least one row.
  const std::uint64_t a = rows.size() >= 2 ? b : rows[0].end - rows[0].start;
  return {a, b};
}

std::pair<std::uint64_t, std::uint64_t> TextInputState::line_col_at(float x, float y) const {
  const std::string t = text();
  const Metricas m = metricas();
  const auto rows = area::visual_layout(t, wrap_width(), m);
  // Points above the first row count as row 0. With pad_top 5, line height 19 and no scroll, y =
  // 30 gives 25 / 19, which is row 1.
  const double rel = std::max(double{y} + double{scroll_y.get()} - double{m.pad_top}, 0.0);
  const double at = std::floor(rel / double{m.line_height});
  const std::uint64_t last = rows.size() - 1;
  // A NaN, infinite or negative row (bad metrics) clamps to the first or last row.
  const std::uint64_t i = at >= 0.0 && at < static_cast<double>(last)
                              ? static_cast<std::uint64_t>(at)
                              : (at >= 0.0 ? last : 0);
  const VisualRow& row = rows[i];
  const std::string line = area::nth_line(t, row.line);
  // The search sees only this row's characters, so its answer is relative to the row and needs
  // row.start added.
  const std::uint64_t col =
      row.start + col_from_x_pad_m(utf8::chars(line, row.start, row.end), x, m.pad_left, m);
  return {row.line, std::min(col, row.end)};
}

namespace {

// The caret, or the selection's moving end, to a position over the split text.
void go(EditorState& e, std::string_view text, SplitPos p, bool extend) {
  const text_editor_core::Pos at = e.buffer.offset_to_pos(offset_of_split(text, p.line, p.col));
  if (extend)
    e.extend_selection_to(at.line, at.col);
  else
    e.set_caret_at(at.line, at.col);
}

}  // namespace

void TextInputState::set_caret_2d(float x, float y) {
  goal_x.reset();
  const auto [line, col] = line_col_at(x, y);
  go(editor, text(), {line, col}, false);
}

void TextInputState::extend_sel_2d(float x, float y) {
  goal_x.reset();
  const auto [line, col] = line_col_at(x, y);
  go(editor, text(), {line, col}, true);
}

void TextInputState::place_caret_2d(float x, float y) {
  place_caret_2d_at(x, y, area_now());
}

// Differs from `set_caret_2d` in handing the position and the time to the editor's click
// registration instead of just moving the caret.
void TextInputState::place_caret_2d_at(float x, float y, ClickTime time) {
  goal_x.reset();
  const auto [line, col] = line_col_at(x, y);
  const std::string t = text();
  const text_editor_core::Pos at = editor.buffer.offset_to_pos(offset_of_split(t, line, col));
  editor.register_click_at(at.line, at.col, time);
}

bool TextInputState::move_vertical_visual(int direction, bool extend) {
  const std::string t = text();
  const Metricas m = metricas();
  const auto rows = area::visual_layout(t, wrap_width(), m);
  const SplitPos c = caret_split(editor, t);
  const std::uint64_t i = area::caret_vrow(rows, c.line, c.col);
  // The goal is measured from the row's left edge, without padding. A kept goal wins over the
  // caret's present x, so passing through a short row does not pull later moves to the left.
  const float goal =
      goal_x ? *goal_x : area::seg_width(area::nth_line(t, c.line), rows[i].start, c.col, m);
  // Tested before the target is computed, since i - 1 on an unsigned 0 would wrap round. Up on the
  // first row goes to the start of the text, and Down on the last row to its end; both drop the
  // goal.
  if (direction < 0 && i == 0) {
    go(editor, t, {0, 0}, extend);
    goal_x.reset();
    return true;
  }
  const std::uint64_t target = direction < 0 ? i - 1 : i + 1;
  if (target >= rows.size()) {
    go(editor, t, {rows.back().line, rows.back().end}, extend);
    goal_x.reset();
    return true;
  }
  const VisualRow& row = rows[target];
  const std::string line = area::nth_line(t, row.line);
  const std::uint64_t col = row.start + col_from_x_pad_m(utf8::chars(line, row.start, row.end),
                                                         m.pad_left + goal, m.pad_left, m);
  go(editor, t, {row.line, std::min(col, row.end)}, extend);
  goal_x = goal;
  return true;
}

bool TextInputState::move_horizontal_visual(bool to_end, bool extend) {
  const std::string t = text();
  const auto rows = area::visual_layout(t, wrap_width(), metricas());
  const SplitPos c = caret_split(editor, t);
  const VisualRow& row = rows[area::caret_vrow(rows, c.line, c.col)];
  std::uint64_t col = row.start;
  if (to_end) {
    col = row.end;
    const std::u32string line = plat::unicode::to_utf32(area::nth_line(t, row.line));
    // Only a row that ends in a space before the end of its line steps back: the column after that
    // space belongs to the next row. On a line's last row, End stays after a trailing space.
    if (row.end > row.start && row.end < line.size() && line[row.end - 1] == U' ') --col;
  }
  go(editor, t, {row.line, col}, extend);
  goal_x.reset();
  return true;
}

bool TextInputState::handle_area(const TextInputEvent& event, Clipboard& clipboard) {
  return handle_area_at(event, clipboard, area_now());
}

bool TextInputState::handle_area_at(const TextInputEvent& event, Clipboard& clipboard,
                                    ClickTime time) {
  using E = TextInputEvent;
  using vistral_entrada::NamedKey;
  if (const auto* k = std::get_if<E::Key>(&event.value)) {
    const KeyEvent& key = k->event;
    const auto* named = std::get_if<vistral_entrada::Key::Named>(&key.key.value);
    if (named && !key.modifiers.ctrl && !key.modifiers.alt &&
        key.state == vistral_entrada::KeyState::Pressed) {
      const bool shift = key.modifiers.shift;
      switch (named->key) {
        case NamedKey::ArrowUp:
          return move_vertical_visual(-1, shift);
        case NamedKey::ArrowDown:
          return move_vertical_visual(1, shift);
        case NamedKey::Home:
          return move_horizontal_visual(false, shift);
        case NamedKey::End:
          return move_horizontal_visual(true, shift);
        default:
          break;
      }
    }
    // Anything but the four plain movements may change the text or the caret's column, so the kept
    // goal no longer holds.
    goal_x.reset();
    return apply_key_with_clipboard(key, clipboard);
  }
  if (const auto* i = std::get_if<E::Ime>(&event.value)) {
    goal_x.reset();
    return apply_ime(i->event);
  }
  if (const auto* c = std::get_if<E::Click>(&event.value)) {
    dragging = false;
    drag_anchor = {c->x, c->y};
    place_caret_2d_at(c->x, c->y, time);
    return true;
  }
  if (const auto* d = std::get_if<E::Drag>(&event.value)) {
    // The first movement sets the selection's fixed end at the press point, once. Later events
    // bring only steps, summed in `drag_anchor`: x0 = 20 with two steps of 5 extends to 25, then
    // 30.
    if (!dragging) {
      set_caret_2d(d->x0, d->y0);
      drag_anchor = {d->x0, d->y0};
      dragging = true;
    }
    drag_anchor.x += d->dx;
    drag_anchor.y += d->dy;
    extend_sel_2d(drag_anchor.x, drag_anchor.y);
    return true;
  }
  // A drag's end and a context menu move neither caret nor text, hence false.
  if (std::holds_alternative<E::DragEnd>(event.value)) dragging = false;
  return false;
}

}  // namespace text_input
