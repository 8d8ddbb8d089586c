// Caret moves by visual rows while soft wrap is on.
#include <algorithm>

#include "detail.hpp"
#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace scan = text_editor_core::scan;

namespace {

// The extend rule of every move: without extend the selection goes; with it a missing anchor
// becomes the caret.
void begin(Cursor& c, bool extend) {
  if (!extend) {
    c.anchor.reset();
  } else if (!c.anchor) {
    c.anchor = c.head;
  }
}

// Where a caret may stand on a row: before the column its next row starts at, or up to the
// line's end on a line's last row.
std::uint64_t row_limit(const FilaVisual& f, const Buffer& buffer) {
  // The last row with text of a line padded by a floor ends where the line does.
  if (!f.hasta_col || *f.hasta_col == kFilaRelleno) return buffer.line_len_chars(f.linea);
  return std::max(*f.hasta_col == 0 ? 0 : *f.hasta_col - 1, f.desde_col);
}

}  // namespace

bool EditorState::mover_renglones(std::int64_t rows, bool extend) {
  if (!ajuste || !mapa_ajuste) return false;
  // Only the rows matter here, not their size.
  const Disposicion d = disposicion(EditorMetrics{});
  state::mover_un_renglon(d, buffer, cursor, rows, extend);
  for (Cursor& c : extra_cursors)
    state::mover_un_renglon(d, buffer, c, rows, extend);
  dedupe_cursors();
  return true;
}

bool EditorState::borde_de_renglon(bool home, bool extend) {
  if (!ajuste || !mapa_ajuste) return false;
  const Disposicion d = disposicion(EditorMetrics{});
  state::borde_de_un_renglon(d, buffer, cursor, home, extend);
  for (Cursor& c : extra_cursors)
    state::borde_de_un_renglon(d, buffer, c, home, extend);
  dedupe_cursors();
  return true;
}

namespace state {

void mover_un_renglon(const Disposicion& d, const Buffer& buffer, Cursor& cursor, std::int64_t rows,
                      bool extend) {
  begin(cursor, extend);
  const Pos caret = scan::clamp(buffer, cursor.head);
  const std::uint64_t p = d.fila_de_pos(caret.line, caret.col);
  const std::uint64_t e = d.linea_de_fila(p).desde_col;
  const std::uint64_t last = d.filas() - 1;
  // A floor's padding rows hold no text and no caret: a move goes on past them. Landing on one
  // would leave the caret where it was, so the key would never move it again.
  const auto padding = [&](std::uint64_t r) { return d.linea_de_fila(r).desde_col == kFilaRelleno; };
  // p + rows within 0 … last, without overflow either way.
  const std::uint64_t step = rows < 0 ? 0 - static_cast<std::uint64_t>(rows)  // |rows|, wrapping
                                      : static_cast<std::uint64_t>(rows);
  std::uint64_t t = rows < 0 ? p - std::min(p, step) : p + std::min(last - p, step);
  if (rows < 0) {
    while (t > 0 && padding(t)) --t;
  } else {
    while (t < last && padding(t)) ++t;
  }
  if (rows < 0 && (p == 0 || padding(t))) {
    cursor.head = {};
    cursor.goal_col = 0;
    return;
  }
  if (rows > 0 && (p == last || padding(t))) {
    const std::uint64_t end_line = buffer.len_lines() - 1;
    cursor.head = {.line = end_line, .col = buffer.line_len_chars(end_line)};
    cursor.goal_col = cursor.head.col;
    return;
  }
  const FilaVisual f = d.linea_de_fila(t);
  const std::uint64_t offset = cursor.goal_col < e ? 0 : cursor.goal_col - e;
  const std::uint64_t col = detail::saturating_add(f.desde_col, offset);
  cursor.head = {.line = f.linea, .col = std::min(col, row_limit(f, buffer))};
  cursor.goal_col = col;
}

void borde_de_un_renglon(const Disposicion& d, const Buffer& buffer, Cursor& cursor, bool home,
                         bool extend) {
  const Pos caret = scan::clamp(buffer, cursor.head);
  const FilaVisual f = d.linea_de_fila(d.fila_de_pos(caret.line, caret.col));
  if (home) {
    if (f.desde_col == 0) return cursor.move_home(buffer, extend);
    begin(cursor, extend);
    cursor.head = {.line = caret.line, .col = f.desde_col};
    cursor.goal_col = f.desde_col;
    return;
  }
  if (!f.hasta_col) return cursor.move_end(buffer, extend);
  begin(cursor, extend);
  const std::uint64_t col = row_limit(f, buffer);
  cursor.head = {.line = caret.line, .col = col};
  cursor.goal_col = col;
}

}  // namespace state
}  // namespace text_editor
