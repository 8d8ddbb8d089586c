// The visible window on the row layout: scroll positions, the rows to draw, and the text
// position under the pointer.
#include <algorithm>
#include <cmath>
#include <string>

#include "detail.hpp"
#include "plat/num.hpp"
#include "text_editor/geometria.hpp"
#include "text_editor/state.hpp"

namespace text_editor {

namespace {

using detail::kTextLeft;
using detail::kTextTop;
using detail::non_negative;
using detail::saturating_add;

// The window a view without a measured height shows.
constexpr std::uint64_t kUnmeasuredRows = 200;

// v clamped to 0 … top; NaN gives 0.
float clamp_y(float v, float top) {
  return v > top ? top : non_negative(v);
}

float rows_px(const Disposicion& d, std::uint64_t rows) {
  return d.alto_fila * static_cast<float>(rows);
}

// The top of row min(fila, V1): what a scroll position starts its document y from.
float row_top(const Disposicion& d, std::uint64_t fila) {
  return rows_px(d, std::min(fila, d.filas()));
}

// The position of a document y at or above 0.
Desplazamiento normalised(float y, float x, const Disposicion& d) {
  // With rows of 20 px, y 50 gives row 2 and an offset of 10.
  const std::uint64_t fila = d.fila_en_y(y);
  return {.fila = fila, .desfase = non_negative(y - row_top(d, fila)), .x = x};
}

}  // namespace

Desplazamiento Desplazamiento::normalizar(const Disposicion& d) const {
  // Carries an offset larger than a row over into the row number: row 1 with offset 45 and rows of
  // 20 px is y 65, so row 3 with offset 5.
  return normalised(non_negative(row_top(d, fila) + desfase), x, d);
}

float Desplazamiento::y_documento(const Disposicion& d) const {
  return desfase + row_top(d, fila);
}

Desplazamiento Desplazamiento::desde_y(float y, float x, const Disposicion& d) {
  return normalised(non_negative(y), x, d);
}

Viewport Viewport::por_lineas(std::uint64_t lineas, const EditorMetrics& metricas) {
  const float alto = static_cast<float>(std::max<std::uint64_t>(lineas, 1)) * metricas.line_height;
  return {.alto = non_negative(alto), .metricas = metricas};
}

float Viewport::view_height(const Disposicion& d) const {
  // A height of zero, below zero or NaN counts as not measured.
  return alto > 0.0f ? alto : rows_px(d, kUnmeasuredRows);
}

std::uint64_t Viewport::filas_completas(const Disposicion& d) const {
  if (!(alto > 0.0f)) return kUnmeasuredRows;
  // Rounds down, as a row cut by the lower edge isn't complete, but never below 1: a view lower
  // than one row still counts one.
  return std::max<std::uint64_t>(
      plat::num::saturating_cast<std::uint64_t>(std::floor(alto / d.alto_fila)), 1);
}

std::uint64_t Viewport::filas_a_materializar(const Disposicion& d) const {
  // The two extra rows cover those cut at the top and bottom edges: with rows of 20 px, a height
  // of 50 and an offset of 15, the view spans y 15 to 65 and touches four rows, two more than fit
  // whole.
  return saturating_add(filas_completas(d), 2);
}

float Viewport::max_y(const Disposicion& d) const {
  // A document shorter than the view gives 0, so it can't be scrolled.
  return non_negative(d.alto_total() - view_height(d));
}

VisibleRows Viewport::rango_visible(const Disposicion& d) const {
  const Desplazamiento top = desplazamiento.normalizar(d);
  // Keeps first on a real row even when the scroll position lies past the last one.
  const std::uint64_t first = std::min(top.fila, d.filas() - 1);
  return {.first = first,
          .end = std::min(d.filas(), saturating_add(first, filas_a_materializar(d))),
          .y = -top.desfase};
}

Desplazamiento Viewport::desplazar_y(const Disposicion& d, float dy) const {
  const float y = row_top(d, desplazamiento.fila) + desplazamiento.desfase + dy;
  return normalised(clamp_y(y, max_y(d)), desplazamiento.x, d);
}

Desplazamiento Viewport::asegurar_fila_visible(const Disposicion& d, std::uint64_t fila) const {
  const float current = row_top(d, desplazamiento.fila) + desplazamiento.desfase;
  const float top = row_top(d, fila);
  const float m = rows_px(d, margen);
  // The scroll position that leaves margen rows below the row: with rows of 20 px, a view of 100,
  // margen 1 and row 9, it is 20 + 180 + 20 - 100 = 120, so the view ends at 220, one row under
  // the row's bottom at 200.
  const float bottom = m + top + d.alto_fila - view_height(d);
  float y = current;
  // The upper edge is tested first, so it wins when the view is too low to keep both margins. If
  // neither test holds, the position stays as it is.
  if (top - m < current) {
    y = top - m;
  } else if (bottom > current) {
    y = bottom;
  }
  // At the ends of the document the clamp overrides the margin, so the first and last rows can
  // touch the edge.
  return normalised(clamp_y(y, max_y(d)), desplazamiento.x, d);
}

Pos Viewport::pos_en(const Disposicion& d, const EditorState& state, const MedidorTexto& medidor,
                     float x, float y) const {
  // A pointer above the text, with nothing scrolled, gives 0 and so the first row.
  const float doc_y =
      non_negative(y - kTextTop + row_top(d, desplazamiento.fila) + desplazamiento.desfase);
  const FilaVisual fila = d.linea_de_fila(d.fila_en_y(doc_y));
  const std::string line = state.buffer.line(fila.linea);
  // Only the row's own text is measured, so the result counts from the row's start and desde_col
  // is added below.
  const std::uint64_t in_row = medidor.columna_en_x(geometria::texto_de_fila(line, fila),
                                                    non_negative(desplazamiento.x + x - kTextLeft));
  std::uint64_t col = saturating_add(fila.desde_col, in_row);
  // A pointer right of a wrapped row stops at the row's end column instead of running on into the
  // next row's text.
  if (fila.hasta_col) col = std::min(col, *fila.hasta_col);
  return {.line = fila.linea, .col = col};
}

}  // namespace text_editor
