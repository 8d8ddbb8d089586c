// The window of rows a view paints and the per-row slices of a line's runs and spans.
#include "text_editor/view.hpp"

#include <algorithm>

#include "detail.hpp"
#include "plat/num.hpp"
#include "text_editor/state.hpp"

namespace text_editor {

namespace {

using detail::saturating_add;
using detail::without_breaks;

// How far up sangria_efectiva looks for a line that is not blank.
constexpr std::uint64_t kIndentLookBack = 64;
// sangria_efectiva's own tab width, whatever the editor's.
constexpr std::uint64_t kIndentTab = 4;

// True for a line that takes a single row: the row starts at column 0 and has no end column.
bool whole_line(const FilaVisual& f) {
  return f.desde_col == 0 && !f.hasta_col;
}

// Items with character columns cut to the row: columns made relative to its first, those off it
// dropped, everything else kept.
template <class T>
RowItems<T> cut_to_row(std::span<const T> items, const FilaVisual& f) {
  if (whole_line(f)) return RowItems<T>(items);
  std::vector<T> out;
  out.reserve(items.size());  // one allocation, never more than the line's
  for (const T& item : items) {
    const std::uint64_t a = std::max(item.start, f.desde_col);
    // A row without an end column runs to the end of its line, so the item's own end stands.
    const std::uint64_t m = f.hasta_col && *f.hasta_col < item.end ? *f.hasta_col : item.end;
    if (a >= m) continue;
    T& piece = out.emplace_back(item);
    // For a row of columns 10 to 20, an item at 8 to 14 becomes 0 to 4; one at 20 to 25 starts
    // where the row ends and is dropped above.
    piece.start = a - f.desde_col;
    piece.end = m - f.desde_col;
  }
  return RowItems<T>(std::move(out));
}

std::uint8_t to_byte(float v) {
  // Goes through a clamped 64-bit integer because converting an out-of-range float straight to a
  // byte is undefined.
  return static_cast<std::uint8_t>(
      std::clamp(plat::num::saturating_cast<std::int64_t>(v), std::int64_t{0}, std::int64_t{255}));
}

float unit(std::uint8_t byte) {
  return static_cast<float>(byte) / 255.0f;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> Ventana::rango_lineas() const {
  if (filas == 0) return {0, 0};
  return {linea_de(0), linea_de(filas - 1)};
}

FilaVisual Ventana::fila_de(std::uint64_t i) const {
  return disposicion.linea_de_fila(saturating_add(primera, i));
}

std::vector<TramoFila> Ventana::tramos(std::uint64_t linea, std::uint64_t desde,
                                       std::uint64_t hasta) const {
  std::vector<TramoFila> out;
  // The first two tests also keep hasta - 1 and filas - 1 below from wrapping.
  if (desde >= hasta || filas == 0 || disposicion.esta_oculta(linea)) return out;
  // The range's rows all belong to the line (or none does); only those in the window count.
  const std::uint64_t first = std::max(disposicion.fila_de_pos(linea, desde), primera);
  // hasta is exclusive, so the last row is looked up from hasta - 1: if a row starts at column 10,
  // a range 4 to 10 ends on the row before it.
  const std::uint64_t last =
      std::min(disposicion.fila_de_pos(linea, hasta - 1), saturating_add(primera, filas - 1));
  for (std::uint64_t i = first; i <= last; ++i) {
    const FilaVisual f = disposicion.linea_de_fila(i);
    if (f.linea != linea) break;
    const std::uint64_t a = std::max(desde, f.desde_col);
    const std::uint64_t b = f.hasta_col && *f.hasta_col < hasta ? *f.hasta_col : hasta;
    if (a < b) {
      // With rows starting at columns 0 and 10, a range 4 to 14 gives 4 to 10 on the first row and
      // 0 to 4 on the second, each relative to its own row. Only the row that ends the line is
      // marked ultima.
      out.push_back({.fila = i - primera,
                     .desde = a - f.desde_col,
                     .hasta = b - f.desde_col,
                     .ultima = !f.hasta_col});
    }
  }
  return out;
}

std::optional<RowPlace> Ventana::ubicar(std::uint64_t linea, std::uint64_t col) const {
  if (disposicion.esta_oculta(linea)) return std::nullopt;
  const std::uint64_t r = disposicion.fila_de_pos(linea, col);
  // The test against primera comes first, so the subtraction can't wrap for a row above the
  // window.
  if (r < primera || r - primera >= filas) return std::nullopt;
  const std::uint64_t start = disposicion.linea_de_fila(r).desde_col;
  return RowPlace{.row = r - primera, .col = col > start ? col - start : 0};
}

namespace view {

RowItems<ColorRun> runs_de_fila(std::span<const ColorRun> runs, std::string_view text,
                                const FilaVisual& fila) {
  if (whole_line(fila)) return RowItems<ColorRun>(runs);
  text = without_breaks(text);
  // Rows are cut by character column but runs are measured in bytes, so the row's ends are
  // converted before the two are compared. In a line with multi-byte characters the two numbers
  // differ.
  const std::uint64_t sb = geometria::byte_de_columna(text, fila.desde_col);
  const std::uint64_t eb =
      fila.hasta_col ? geometria::byte_de_columna(text, *fila.hasta_col) : text.size();
  std::vector<ColorRun> out;
  out.reserve(runs.size());
  for (const ColorRun& run : runs) {
    const std::uint64_t a = std::max(run.start, sb);
    const std::uint64_t b = std::min(run.end, eb);
    if (a < b) out.push_back({.start = a - sb, .end = b - sb, .color = run.color});
  }
  return RowItems<ColorRun>(std::move(out));
}

RowItems<Span> spans_de_fila(std::span<const Span> spans, const FilaVisual& fila) {
  return cut_to_row(spans, fila);
}

RowItems<StyledSpan> styled_de_fila(std::span<const StyledSpan> spans, const FilaVisual& fila) {
  return cut_to_row(spans, fila);
}

std::uint64_t sangria_efectiva(const EditorState& state, std::uint64_t line) {
  const std::uint64_t stop = line > kIndentLookBack ? line - kIndentLookBack : 0;
  // There is no condition here because l is unsigned and l >= 0 would always hold; the test
  // against stop at the end of the body leaves the loop before l could wrap below 0.
  for (std::uint64_t l = line;; --l) {
    std::uint64_t width = 0;
    for (const char c : state.buffer.line(l)) {
      if (c == '\t') {
        // A tab goes on to the next multiple of 4: from width 2 to 4, from width 4 to 8.
        width = (width / kIndentTab + 1) * kIndentTab;
      } else if (c == ' ') {
        ++width;
      } else if (c == '\n' || c == '\r') {
        break;  // blank
      } else {
        return width;
      }
    }
    // Reached for a blank line, whether a line break ended the scan or the text ran out, as on a
    // last line of spaces. The line at stop is still examined before giving up with 0.
    if (l == stop) return 0;
  }
}

Color with_alpha(Color color, float f) {
  f = f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);  // NaN gives 0
  // Adding 0.5 rounds the channel to the nearest byte instead of cutting it down.
  const auto byte = [](float channel) { return to_byte(channel * 255.0f + 0.5f); };
  const std::uint8_t alpha = byte(color.a);
  // f scales the colour's own alpha rather than replacing it, and the product is cut, not rounded:
  // f 0.5 on alpha 255 gives 127.
  return {unit(byte(color.r)), unit(byte(color.g)), unit(byte(color.b)),
          unit(to_byte(f * static_cast<float>(alpha)))};
}

}  // namespace view
}  // namespace text_editor
