// The editor state's scroll position and the text position under the pointer.
#include <algorithm>

#include "text_editor/state.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace scan = text_editor_core::scan;

namespace {

// The editor measures with an advance of at least 0.01 px.
Monoespaciada measurer_for(const EditorMetrics& metrics) {
  // A NaN width fails the comparison, so it also ends up as 0.01.
  return Monoespaciada(metrics.char_width > 0.01f ? metrics.char_width : 0.01f);
}

}  // namespace

// Being const, this can't refresh the wrap map: the layout uses mapa_ajuste as it stands, so
// click_en_at and arrastrar_a call preparar_ajuste first.
Pos EditorState::pos_en(const Viewport& viewport, float x, float y) const {
  return viewport.pos_en(disposicion(viewport.metricas), *this, measurer_for(viewport.metricas), x,
                         y);
}

void EditorState::desplazar_px(const Viewport& viewport, float dy) {
  // Must come before disposicion, which only reads the cached map: after a change of width or text
  // the rows would otherwise be those of the old wrap.
  preparar_ajuste(viewport.ancho, viewport.metricas);
  const Desplazamiento to = viewport.desplazar_y(disposicion(viewport.metricas), dy);
  scroll_row = to.fila;
  scroll_offset = to.desfase;
  scroll_x = to.x;
}

void EditorState::asegurar_caret_visible(const Viewport& viewport) {
  preparar_ajuste(viewport.ancho, viewport.metricas);
  const Disposicion d = disposicion(viewport.metricas);
  const Pos caret = scan::clamp(buffer, cursor.head);
  const Desplazamiento to = viewport.asegurar_fila_visible(d, d.fila_de_pos(caret.line, caret.col));
  scroll_row = to.fila;
  scroll_offset = to.desfase;
  scroll_x = to.x;
}

void EditorState::scroll_by(std::int32_t lines) {
  // Signed 32-bit addition on the low half of scroll_row, wrapping instead of overflowing.
  const auto low = static_cast<std::uint32_t>(scroll_row);
  // With scroll_row 3 and lines -5 the sum wraps to 2^32 - 2, which reads back as -2 and becomes
  // row 0 below.
  const auto row = static_cast<std::int32_t>(low + static_cast<std::uint32_t>(lines));
  scroll_row =
      std::min<std::uint64_t>(row > 0 ? static_cast<std::uint64_t>(row) : 0, line_count() - 1);
  scroll_offset = 0.0f;
}

void EditorState::ensure_caret_visible(std::uint64_t rows) {
  // With no rows the second branch below would hold for a caret on scroll_row itself and scroll
  // one line past it.
  if (rows == 0) return;
  const std::uint64_t line = scan::clamp(buffer, cursor.head).line;
  if (line < scroll_row) {
    scroll_row = line;
  } else if (line - scroll_row >= rows) {
    scroll_row = line + 1 - rows;
  }
  scroll_row = std::min(scroll_row, line_count() - 1);
  scroll_offset = 0.0f;
}

}  // namespace text_editor
