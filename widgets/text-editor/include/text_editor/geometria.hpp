// geometria: how the lines of a text become the rows a monospaced editor view shows. Soft wrap
// splits a long line at whitespace into several rows; row floors (`pisos`) give a line extra
// empty rows; closed folds hide whole ranges of lines behind their header.
//
// Two immutable stages, each cheap to rebuild:
// - `MapaAjuste`, the wrap map: for every line, the columns where its rows start. It depends only
//   on the text, the wrap width and the floors; the editor state caches it and shares it.
// - `Disposicion`, the row layout: the wrap map (if any), the hidden ranges and the row height.
//   It converts both ways between (line, column), displayed row and y in px.
// Every lookup is a binary search; every argument is clamped, nothing fails.
//
// On the layout sits the visible window of a view: `Desplazamiento`, the scroll position (a top
// row and the px of it already scrolled out), and `Viewport`, the box it shows. They say which
// rows to build, which text position lies under the pointer, and where to scroll so a row stays
// in sight. Pixel values that are NaN, negative or huge give clamped rows, never a failure.
//
//   auto mapa = MapaAjuste::construir(6, b.len_lines(), b.line_lens(), b);  // «aaaa␣bbbb»
//   auto d = Disposicion{.lineas = b.len_lines(), .alto_fila = 16.8f}
//                .con_ajuste(std::make_shared<const MapaAjuste>(*mapa))
//                .con_pliegues({{.desde = 2, .hasta = 4}});
//   d.fila_de_pos(0, 5);   // 1: column 5 starts the line's second row
//   d.linea_de_fila(1);    // {.linea = 0, .desde_col = 5}
//
//   Viewport v{.desplazamiento = {.fila = s.scroll_row, .desfase = s.scroll_offset},
//              .ancho = 640.0f, .alto = 400.0f};
//   auto [first, end, y] = v.rango_visible(d);   // build rows first..end, drawn from y px
//   v.desplazar_y(d, 48.0f);                     // one wheel step down, clamped to max_y
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_editor_core/buffer.hpp"

namespace text_editor {

using text_editor_core::Pos;
struct EditorState;

// In px. The defaults are the fallback the state uses when it needs a layout without a view.
struct EditorMetrics {
  float font_size = 12.0f;
  float line_height = 16.8f;
  float char_width = 7.2f;
  float gutter_width = 42.0f;
  bool operator==(const EditorMetrics&) const = default;
};

// Measures text for a view.
class MedidorTexto {
 public:
  virtual ~MedidorTexto() = default;
  virtual float ancho(std::string_view text) const = 0;
  // x of the column's left edge within the text.
  virtual float x_de_columna(std::string_view text, std::uint64_t column) const = 0;
  // The column nearest to x.
  virtual std::uint64_t columna_en_x(std::string_view text, float x) const = 0;
};

// Every character advances `avance` px.
class Monoespaciada final : public MedidorTexto {
 public:
  explicit Monoespaciada(float avance) : avance(avance) {}
  float ancho(std::string_view text) const override;
  float x_de_columna(std::string_view text, std::uint64_t column) const override;
  // 0 for x <= 0, else x / avance rounded with halves up, saturating.
  std::uint64_t columna_en_x(std::string_view text, float x) const override;
  float avance;
};

// The start column of a padding row added by a floor: it holds no text.
inline constexpr std::uint32_t kFilaRelleno = std::numeric_limits<std::uint32_t>::max();

// The wrap map. Counts past the u32 range saturate.
struct MapaAjuste {
  // One entry per line plus one: line i's first row; the last entry is the number of rows.
  std::vector<std::uint32_t> primera_fila;
  // One entry per row: the column it starts at (0 on a line's first row), or kFilaRelleno.
  std::vector<std::uint32_t> inicio_fila;
  std::uint64_t columnas = std::numeric_limits<std::uint64_t>::max();  // max: no wrap
  std::uint64_t lineas = 0;
  bool operator==(const MapaAjuste&) const = default;

  // Lines longer than `columnas` broken by cortes_de_linea; none when columns or lines are 0, or
  // when every line fits. `longitudes` are the lines' lengths (Buffer::line_lens).
  static std::optional<MapaAjuste> construir(std::uint64_t columnas, std::uint64_t lineas,
                                             std::span<const std::uint64_t> longitudes,
                                             const text_editor_core::Buffer& texto);
  // One row per line; none for no lines.
  static std::optional<MapaAjuste> identidad(std::uint64_t lineas);
  // Every line padded with empty rows up to its floor; unchanged when the floors are not one per
  // line.
  static MapaAjuste con_piso(MapaAjuste mapa, std::span<const std::uint64_t> pisos);

  std::uint64_t total() const { return primera_fila.empty() ? 0 : primera_fila.back(); }
  // The row of a position (line clamped): a column equal to a break starts the next row.
  std::uint64_t fila_de(std::uint64_t line, std::uint64_t col) const;
};

// The hidden lines of one closed fold, both inclusive.
struct TramoPlegado {
  std::uint64_t desde = 0;
  std::uint64_t hasta = 0;
  bool operator==(const TramoPlegado&) const = default;
};

// One displayed row: its line, the column it starts at, and where the line's next row starts
// (none on a line's last row).
struct FilaVisual {
  std::uint64_t linea = 0;
  std::uint64_t desde_col = 0;
  std::optional<std::uint64_t> hasta_col;
  bool operator==(const FilaVisual&) const = default;
};

// The row layout. Rows "full" count every row of the map; displayed rows leave out the hidden.
struct Disposicion {
  // Ascending, neither overlapping nor adjacent; one entry of each list below per range.
  std::vector<TramoPlegado> tramos;
  std::vector<std::uint64_t> ocultas_antes;  // rows hidden by the earlier ranges
  std::vector<std::uint64_t> fila_inicio;    // full row of the range's first hidden line
  std::vector<std::uint64_t> filas_ocultas;  // full rows the range hides
  std::vector<std::uint64_t> fila_visible;   // displayed row after the range's header
  std::uint64_t lineas = 1;
  std::shared_ptr<const MapaAjuste> ajuste;
  float alto_fila = 16.8f;

  // The map, kept only when it was built for `lineas` lines.
  Disposicion con_ajuste(std::shared_ptr<const MapaAjuste> mapa) &&;
  // Ranges whose header is not a line, or that start past the last line, are dropped; the rest
  // are clamped to the text, sorted, and merged when they overlap or touch.
  Disposicion con_pliegues(std::vector<TramoPlegado> rangos) &&;

  std::uint64_t filas() const;  // displayed rows, at least 1
  float alto_total() const;
  float y_de(std::uint64_t fila) const;
  std::uint64_t fila_en_y(float y) const;
  // A hidden position shows on its fold's header row.
  std::uint64_t fila_de_pos(std::uint64_t line, std::uint64_t col) const;
  std::uint64_t fila_de_linea(std::uint64_t line) const { return fila_de_pos(line, 0); }
  FilaVisual linea_de_fila(std::uint64_t fila) const;
  // A full row's line and columns.
  static FilaVisual linea_de_fg(std::uint64_t lineas, const MapaAjuste* mapa, std::uint64_t fila);
  bool esta_oculta(std::uint64_t line) const { return pliegue_que_oculta(line).has_value(); }
  std::optional<TramoPlegado> pliegue_que_oculta(std::uint64_t line) const;

 private:
  void reindexar();
  std::uint64_t total_rows() const;  // T
  std::uint64_t shown_rows() const;  // V
  std::uint64_t last_line() const { return lineas == 0 ? 0 : lineas - 1; }
};

// A scroll position. Its document y is `desfase` + row height × `fila`.
struct Desplazamiento {
  std::uint64_t fila = 0;  // the displayed row at the top of the window
  float desfase = 0.0f;    // px of that row already scrolled out at the top
  float x = 0.0f;          // horizontal scroll in px; no vertical operation changes it
  bool operator==(const Desplazamiento&) const = default;

  // The same document y, clamped to the layout: the row that holds it and the px into that row.
  Desplazamiento normalizar(const Disposicion& d) const;
  float y_documento(const Disposicion& d) const;
  // The position of a document y (below 0 counts as 0) with the given horizontal scroll.
  static Desplazamiento desde_y(float y, float x, const Disposicion& d);
};

// The rows to draw: from `first` up to `end` (exclusive), the first drawn `y` px from the window's
// top (0 or above it).
struct VisibleRows {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  float y = 0.0f;
  bool operator==(const VisibleRows&) const = default;
};

// The box an editor view shows. Its text area starts 10 px from the box's left edge and 7 px from
// its top; pointer coordinates are relative to the box. An `alto` of 0 (not measured) counts as
// a window of 200 rows.
struct Viewport {
  Desplazamiento desplazamiento;  // where every computation starts from
  std::uint64_t margen = 0;       // rows kept in sight above and below the caret's row
  float ancho = 0.0f;             // px: gives the wrap width
  float alto = 0.0f;              // px
  EditorMetrics metricas;

  // Unscrolled, as tall as the lines (at least one).
  static Viewport por_lineas(std::uint64_t lineas, const EditorMetrics& metricas);

  // The rows that fit and the two partly shown at the ends, from the normalised scroll.
  VisibleRows rango_visible(const Disposicion& d) const;
  std::uint64_t filas_completas(const Disposicion& d) const;       // at least 1; 200 unmeasured
  std::uint64_t filas_a_materializar(const Disposicion& d) const;  // filas_completas + 2
  // The largest document y the window's top may take.
  float max_y(const Disposicion& d) const;
  // Scrolled by dy px, between the top and max_y.
  Desplazamiento desplazar_y(const Disposicion& d, float dy) const;
  // The least scroll that shows the row with `margen` rows around it; unchanged when it shows.
  Desplazamiento asegurar_fila_visible(const Disposicion& d, std::uint64_t fila) const;
  // The (line, column) under a point of the box, measured on the text of the row there. Left of
  // the text is column 0, below the last row is the last row; a point right of a wrapped row's
  // end gives the next row's first column. The column is not clamped to the line.
  Pos pos_en(const Disposicion& d, const EditorState& state, const MedidorTexto& medidor, float x,
             float y) const;

 private:
  float view_height(const Disposicion& d) const;
};

namespace geometria {

// The start column of every continuation row of a line wrapped at `columnas` (>= 1), ascending.
// Trailing carriage returns and line feeds do not count; a row breaks after its last whitespace
// within the width, else hard at the width.
std::vector<std::uint64_t> cortes_de_linea(std::string_view line, std::uint64_t columnas);

// The part of the line (its break left out) shown on the row; empty for a padding row.
std::string_view texto_de_fila(std::string_view line, const FilaVisual& fila);

// The byte offset of the column's character; the text's length at or past its end.
std::uint64_t byte_de_columna(std::string_view text, std::uint64_t column);

// The wrap width in columns for a view `ancho` px wide (10 px of padding each side), at least 8;
// none when nothing fits or characters have no width.
std::optional<std::uint64_t> ancho_ajuste_cols(float ancho, const EditorMetrics& metrics);

}  // namespace geometria
}  // namespace text_editor
