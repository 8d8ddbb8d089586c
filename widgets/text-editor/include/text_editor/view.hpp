// view: what an editor view needs to paint a window of rows once the row layout is known. The
// window of displayed rows and its lookups; a line's colour runs, highlight spans and styled spans
// cut into the pieces that fall on one visual row; the indentation that indent guides follow; a
// colour helper and the editor's default palette. Nothing here paints, and every function is pure.
//
// The row functions copy nothing for the common row, one holding a whole line: they then hand
// back a view of the caller's own list, valid as long as that list. Only a wrapped row gets a new
// list.
//
//   const Disposicion d = state.disposicion(metrics);
//   const VisibleRows shown = viewport.rango_visible(d);
//   const Ventana w{.disposicion = d, .primera = shown.first, .filas = shown.end - shown.first};
//   for (std::uint64_t i = 0; i < w.filas; ++i) {
//     const FilaVisual row = w.fila_de(i);
//     for (const Span& s : view::spans_de_fila(spans[row.linea], row)) paint(i, s);
//   }
//   w.tramos(line, from, to);   // a selection's pieces, one per row of the window it touches
//   w.ubicar(caret.line, caret.col);  // the caret's row in the window and column in the row
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plat/vector/brush.hpp"
#include "text_editor/geometria.hpp"
#include "text_editor_core/highlight.hpp"

namespace text_editor {

using Color = plat::vector::Color;
using text_editor_core::highlight::Span;

// One piece of a character range on one row of a window.
struct TramoFila {
  std::uint64_t fila = 0;   // the row, counted from the window's first
  std::uint64_t desde = 0;  // columns relative to the row's first column
  std::uint64_t hasta = 0;
  bool ultima = false;  // the row is its line's last
  bool operator==(const TramoFila&) const = default;
};

// Where a position shows in a window.
struct RowPlace {
  std::uint64_t row = 0;  // counted from the window's first
  std::uint64_t col = 0;  // within the row
  bool operator==(const RowPlace&) const = default;
};

// The displayed rows being painted: `filas` rows from `primera`. The layout must outlive it.
struct Ventana {
  const Disposicion& disposicion;
  std::uint64_t primera = 0;
  std::uint64_t filas = 0;

  // The lines of the window's first and last rows; (0, 0) for an empty window.
  std::pair<std::uint64_t, std::uint64_t> rango_lineas() const;
  // The pieces of the line's columns desde … hasta (exclusive) on the window's rows, in row
  // order; none for an empty range or a line hidden by a closed fold.
  std::vector<TramoFila> tramos(std::uint64_t linea, std::uint64_t desde,
                                std::uint64_t hasta) const;
  // The window row of a position and its column within that row; none when the line is hidden
  // or the row lies outside the window. A column where a row breaks is on the next row.
  std::optional<RowPlace> ubicar(std::uint64_t linea, std::uint64_t col) const;
  FilaVisual fila_de(std::uint64_t i) const;  // window row i
  std::uint64_t linea_de(std::uint64_t i) const { return fila_de(i).linea; }
};

// A colour over the bytes start … end (exclusive) of a line's text.
struct ColorRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  Color color;
  bool operator==(const ColorRun&) const = default;
};

// Characters start … end (exclusive) of a line with a style the row functions carry unchanged.
struct StyledSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::optional<std::string> font_family;
  Color color;
  std::optional<Color> background;
  std::optional<Color> underline;
  std::uint16_t weight = 400;  // as fonts count it
  std::uint8_t flags = 0;      // kItalic, kStrikethrough
  static constexpr std::uint8_t kItalic = 1;
  static constexpr std::uint8_t kStrikethrough = 2;
  bool operator==(const StyledSpan&) const = default;
};

// The items of one row: the caller's list itself for a whole-line row, else a list of its own.
template <class T>
class RowItems {
 public:
  explicit RowItems(std::span<const T> borrowed) : items_(borrowed) {}
  explicit RowItems(std::vector<T> owned) : items_(std::move(owned)) {}

  std::span<const T> items() const {
    if (const auto* v = std::get_if<std::vector<T>>(&items_)) return *v;
    return std::get<std::span<const T>>(items_);
  }
  bool borrowed() const { return std::holds_alternative<std::span<const T>>(items_); }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](std::size_t i) const { return items()[i]; }

 private:
  std::variant<std::span<const T>, std::vector<T>> items_;
};

// The editor's colours; the view that uses them decides what each paints.
struct EditorPalette {
  Color fondo{0x10 / 255.f, 0x14 / 255.f, 0x1C / 255.f, 1.f};
  Color fondo_linea_actual{0x16 / 255.f, 0x1A / 255.f, 0x24 / 255.f, 1.f};
  Color seleccion{0x3A / 255.f, 0x4E / 255.f, 0x80 / 255.f, 1.f};
  Color fondo_margen{0x12 / 255.f, 0x16 / 255.f, 0x1E / 255.f, 1.f};
  Color texto{0xD6 / 255.f, 0xDE / 255.f, 0xE8 / 255.f, 1.f};
  Color numero_linea{0x8C / 255.f, 0x98 / 255.f, 0xAA / 255.f, 1.f};
  Color numero_linea_actual{0xD6 / 255.f, 0xDE / 255.f, 0xE8 / 255.f, 1.f};
  Color caret{0x6E / 255.f, 0x8C / 255.f, 0xDC / 255.f, 1.f};
  Color guia_sangria{0x36 / 255.f, 0x40 / 255.f, 0x56 / 255.f, 1.f};
  Color marca_pliegue{0x36 / 255.f, 0x40 / 255.f, 0x56 / 255.f, 1.f};
  Color error{0xDC / 255.f, 0x6E / 255.f, 0x6E / 255.f, 1.f};
  Color advertencia{0xE5 / 255.f, 0xC0 / 255.f, 0x7B / 255.f, 1.f};
  Color info{0x61 / 255.f, 0xAF / 255.f, 0xEF / 255.f, 1.f};
  Color pista{0x8C / 255.f, 0x98 / 255.f, 0xAA / 255.f, 1.f};
  bool operator==(const EditorPalette&) const = default;
};

namespace view {

// The runs of a line's text (its break left out) that fall on the row, cut at the row's bytes
// and made relative to its first byte; runs outside it are dropped, the order kept.
RowItems<ColorRun> runs_de_fila(std::span<const ColorRun> runs, std::string_view text,
                                const FilaVisual& fila);
// The same for character columns, keeping each span's kind or style.
RowItems<Span> spans_de_fila(std::span<const Span> spans, const FilaVisual& fila);
RowItems<StyledSpan> styled_de_fila(std::span<const StyledSpan> spans, const FilaVisual& fila);

// The indentation width in columns of the nearest non-blank line at or above the line, looking
// at most 64 lines up; a tab goes to the next multiple of 4. 0 when all of them are blank.
std::uint64_t sangria_efectiva(const EditorState& state, std::uint64_t line);

// The colour quantised to 8 bits a channel, its alpha multiplied by f (clamped to 0 … 1).
Color with_alpha(Color color, float f);

}  // namespace view
}  // namespace text_editor
