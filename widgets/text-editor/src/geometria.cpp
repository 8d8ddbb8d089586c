/*
 * Converts text positions to screen rows and back, taking soft wrap and closed folds into account.
 * MapaAjuste::construir cuts long lines with cortes_de_linea and keeps the first row of each line
 * and the starting column of each row. Disposicion takes that map through con_ajuste and the
 * hidden lines through con_pliegues, and both end in reindexar, which rebuilds the running counts
 * of hidden rows. fila_de_pos subtracts those counts and linea_de_fila adds them back, so a change
 * to ajuste or tramos without reindexar would leave the two directions wrong.
 */
#include "text_editor/geometria.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "detail.hpp"
#include "plat/num.hpp"
#include "plat/unicode/text.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor {

namespace {

using plat::num::saturating_narrow;

// Values past the 32-bit range stick at the maximum rather than wrapping round to a small row or
// column.
std::uint32_t u32(std::uint64_t v) {
  return saturating_narrow<std::uint32_t>(v);
}

using detail::without_breaks;

// Moves past the character at byte i; whether it is whitespace.
bool step(std::string_view text, std::size_t& i) {
  // The byte is read before any check, so i must be below text.size().
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c == ' ' || (c >= '\t' && c <= '\r');
  }
  const auto s = plat::unicode::next_scalar(text.substr(i));
  i += s.length;
  return plat::unicode::is_white_space(s.value);
}

// The index of the last entry <= v in an ascending list, or none.
template <typename List, typename V>
std::optional<std::size_t> last_at_or_before(const List& list, V v) {
  const auto it = std::upper_bound(list.begin(), list.end(), v);
  // Nothing at or below v. Otherwise the last of equal entries wins: in 0, 3, 3, 7 the answer for
  // 3 is index 2.
  if (it == list.begin()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin() - 1);
}

}  // namespace

// Measuring.

float Monoespaciada::ancho(std::string_view text) const {
  return static_cast<float>(text_editor_core::scan::char_count(text)) * avance;
}

float Monoespaciada::x_de_columna(std::string_view, std::uint64_t column) const {
  return avance * static_cast<float>(column);
}

std::uint64_t Monoespaciada::columna_en_x(std::string_view, float x) const {
  // Written as a negation so that NaN also gives column 0.
  if (!(x > 0.0f)) return 0;
  // Adding a half picks the nearest column edge: with avance 8, x = 11 gives column 1 and x = 12
  // gives column 2. The result is not limited to the length of the text.
  return plat::num::saturating_cast<std::uint64_t>(std::floor(x / avance + 0.5f));
}

// The wrap map.

std::optional<MapaAjuste> MapaAjuste::construir(std::uint64_t columnas, std::uint64_t lineas,
                                                std::span<const std::uint64_t> longitudes,
                                                const text_editor_core::Buffer& texto) {
  if (columnas == 0 || lineas == 0) return std::nullopt;
  MapaAjuste m{.columnas = columnas, .lineas = lineas};
  m.primera_fila.reserve(lineas + 1);
  m.inicio_fila.reserve(lineas);
  bool broke = false;
  const auto add_line = [&](std::uint64_t i, std::string_view text) {
    m.primera_fila.push_back(u32(m.inicio_fila.size()));
    m.inicio_fila.push_back(0);
    // The lengths given by the caller decide whether a line is cut at all, so a line without an
    // entry stays one row.
    if (i >= longitudes.size() || longitudes[i] <= columnas) return;
    for (const std::uint64_t b : geometria::cortes_de_linea(text, columnas)) {
      m.inicio_fila.push_back(u32(b));
      broke = true;
    }
  };
  // One walk over the text; lines past the buffer's (if any) are one empty row each.
  texto.nucleo().for_each_line([&](std::uint64_t i, std::string_view text) {
    if (i < lineas) add_line(i, text);
  });
  for (std::uint64_t i = texto.len_lines(); i < lineas; ++i)
    add_line(i, {});
  // A closing entry holds the total, so primera_fila[i + 1] also works for the last line. Lines of
  // 1, 3 and 1 rows give 0, 1, 4, 5.
  m.primera_fila.push_back(u32(m.inicio_fila.size()));
  // When no line wraps there is no map, and Disposicion then takes each line as one row.
  if (!broke) return std::nullopt;
  return m;
}

// Gives a map even though no line wraps: one row per line, each starting at column 0, which
// con_piso can then pad.
std::optional<MapaAjuste> MapaAjuste::identidad(std::uint64_t lineas) {
  if (lineas == 0) return std::nullopt;
  MapaAjuste m{.lineas = lineas};
  m.primera_fila.reserve(lineas + 1);
  for (std::uint64_t i = 0; i <= lineas; ++i)
    m.primera_fila.push_back(u32(i));
  m.inicio_fila.assign(lineas, 0);
  return m;
}

// Pads each line to at least pisos[i] rows: a line of two rows with a floor of 4 gains two
// kFilaRelleno rows, and one with a floor of 1 is unchanged. If the sizes disagree the map comes
// back as it was.
MapaAjuste MapaAjuste::con_piso(MapaAjuste mapa, std::span<const std::uint64_t> pisos) {
  if (pisos.size() != mapa.lineas || mapa.primera_fila.size() != mapa.lineas + 1) return mapa;
  MapaAjuste out{.columnas = mapa.columnas, .lineas = mapa.lineas};
  out.primera_fila.reserve(mapa.primera_fila.size());
  out.inicio_fila.reserve(mapa.inicio_fila.size());
  for (std::uint64_t i = 0; i < mapa.lineas; ++i) {
    out.primera_fila.push_back(u32(out.inicio_fila.size()));
    const std::uint64_t first = mapa.primera_fila[i];
    const std::uint64_t end = std::min<std::uint64_t>(mapa.primera_fila[i + 1], mapa.inicio_fila.size());
    for (std::uint64_t r = first; r < end; ++r)
      out.inicio_fila.push_back(mapa.inicio_fila[r]);
    // Padding past the u32 range would only repeat the saturated count.
    for (std::uint64_t rows = end - std::min(first, end);
         rows < pisos[i] && out.inicio_fila.size() < kFilaRelleno; ++rows)
      out.inicio_fila.push_back(kFilaRelleno);
  }
  out.primera_fila.push_back(u32(out.inicio_fila.size()));
  return out;
}

std::uint64_t MapaAjuste::fila_de(std::uint64_t line, std::uint64_t col) const {
  if (lineas == 0 || primera_fila.size() != lineas + 1) return 0;
  const std::uint64_t i = std::min(line, lineas - 1);
  const auto first = inicio_fila.begin() + primera_fila[i];
  const auto end = inicio_fila.begin() + primera_fila[i + 1];
  // Padding rows hold no column: a column never reaches them.
  const std::uint32_t c = std::min(u32(col), kFilaRelleno - 1);
  // A column on a cut belongs to the row that starts there. With rows at 0, 10 and 18, column 9 is
  // in the first row and column 10 in the second.
  const auto starts = std::upper_bound(first, end, c) - first;
  return primera_fila[i] + static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(starts, 1) - 1);
}

// The row layout.

Disposicion Disposicion::con_ajuste(std::shared_ptr<const MapaAjuste> mapa) && {
  // A map built for another number of lines is refused, because its indices would not match; the
  // layout then falls back to one row per line.
  ajuste = mapa && mapa->lineas == lineas && mapa->primera_fila.size() == lineas + 1
               ? std::move(mapa)
               : nullptr;
  reindexar();
  return std::move(*this);
}

Disposicion Disposicion::con_pliegues(std::vector<TramoPlegado> rangos) && {
  std::erase_if(rangos, [&](const TramoPlegado& r) {
    return r.desde < 1 || r.desde > last_line() || r.desde > r.hasta;
  });
  for (TramoPlegado& r : rangos)
    r.hasta = std::min(r.hasta, last_line());
  std::stable_sort(rangos.begin(), rangos.end(),
                   [](const TramoPlegado& a, const TramoPlegado& b) { return a.desde < b.desde; });
  tramos.clear();
  for (const TramoPlegado& r : rangos) {
    // Touching spans merge too: 3..5 and 6..8 become 3..8. This leaves a visible line before each
    // span, which fila_de_pos relies on when it uses desde - 1.
    if (!tramos.empty() && r.desde <= tramos.back().hasta + 1)
      tramos.back().hasta = std::max(tramos.back().hasta, r.hasta);
    else
      tramos.push_back(r);
  }
  reindexar();
  return std::move(*this);
}

void Disposicion::reindexar() {
  ocultas_antes.clear();
  fila_inicio.clear();
  filas_ocultas.clear();
  fila_visible.clear();
  std::uint64_t hidden = 0;
  for (const TramoPlegado& r : tramos) {
    std::uint64_t v, w;
    if (ajuste) {
      v = ajuste->primera_fila[std::min(ajuste->lineas, r.desde)];
      w = ajuste->primera_fila[std::min(ajuste->lineas, r.hasta + 1)];
    } else {
      v = std::min(lineas, r.desde);
      w = std::min(lineas, r.hasta + 1);
    }
    // Stored before this span's own rows are added, so it counts only the spans above.
    ocultas_antes.push_back(hidden);
    fila_inicio.push_back(v);
    filas_ocultas.push_back(w > v ? w - v : 0);
    fila_visible.push_back(v - std::min(v, hidden));
    hidden += filas_ocultas.back();
  }
}

std::uint64_t Disposicion::total_rows() const {
  return ajuste ? ajuste->total() : lineas;
}

std::uint64_t Disposicion::shown_rows() const {
  const std::uint64_t t = total_rows();
  const std::uint64_t h = tramos.empty() ? 0 : ocultas_antes.back() + filas_ocultas.back();
  return t > h ? t - h : 0;
}

std::uint64_t Disposicion::filas() const {
  // At least one row, even for an empty layout, so filas() - 1 cannot wrap below zero.
  return std::max<std::uint64_t>(shown_rows(), 1);
}

float Disposicion::alto_total() const {
  return static_cast<float>(filas()) * alto_fila;
}

float Disposicion::y_de(std::uint64_t fila) const {
  return alto_fila * static_cast<float>(std::min(fila, filas()));
}

std::uint64_t Disposicion::fila_en_y(float y) const {
  if (!(y > 0.0f)) return 0;
  // The small addition keeps a y just short of a row edge through rounding in that row: with rows
  // 20 high, 59.999 gives row 3, not 2.
  const auto row = plat::num::saturating_cast<std::uint64_t>(std::floor(y / alto_fila + 0.0001f));
  return std::min(row, filas() - 1);
}

std::optional<TramoPlegado> Disposicion::pliegue_que_oculta(std::uint64_t line) const {
  // Needs tramos sorted and disjoint, as con_pliegues leaves them; then only the last span
  // starting at or before the line can hide it.
  const auto it = std::upper_bound(tramos.begin(), tramos.end(), line,
                                   [](std::uint64_t l, const TramoPlegado& r) { return l < r.desde; });
  if (it == tramos.begin() || line > std::prev(it)->hasta) return std::nullopt;
  return *std::prev(it);
}

std::uint64_t Disposicion::fila_de_pos(std::uint64_t line, std::uint64_t col) const {
  line = std::min(line, last_line());
  if (const auto fold = pliegue_que_oculta(line)) {
    line = fold->desde - 1;
    col = 0;
  }
  std::uint64_t row = ajuste ? ajuste->fila_de(line, col) : line;
  if (const auto k = last_at_or_before(fila_inicio, row)) {
    const std::uint64_t gone = ocultas_antes[*k] + std::min(row - fila_inicio[*k], filas_ocultas[*k]);
    row = row > gone ? row - gone : 0;
  }
  return std::min(row, filas() - 1);
}

FilaVisual Disposicion::linea_de_fila(std::uint64_t fila) const {
  const std::uint64_t d = std::min(fila, filas() - 1);
  std::uint64_t full = d;
  // The reverse of fila_de_pos: in that same layout, shown row 4 becomes 4 + 3 + 2 = 9 and shown
  // row 3 becomes 6.
  if (const auto k = last_at_or_before(fila_visible, d))
    full = d + ocultas_antes[*k] + filas_ocultas[*k];
  const std::uint64_t t = total_rows();
  full = std::min(full, t == 0 ? 0 : t - 1);
  return linea_de_fg(lineas, ajuste.get(), full);
}

// Here fila counts hidden rows as well, so folds must be added back before the call.
FilaVisual Disposicion::linea_de_fg(std::uint64_t lineas, const MapaAjuste* mapa,
                                    std::uint64_t fila) {
  if (!mapa || mapa->total() == 0 || mapa->primera_fila.size() != mapa->lineas + 1)
    return {.linea = std::min(fila, lineas == 0 ? 0 : lineas - 1)};
  const std::uint64_t r = std::min(fila, mapa->total() - 1);
  const auto line = last_at_or_before(mapa->primera_fila, r).value_or(0);
  FilaVisual out{.linea = line, .desde_col = mapa->inicio_fila[r]};
  // The last row of a line has no hasta_col and runs to the end of the text. A row followed by
  // padding gets kFilaRelleno instead, a column past the text, which byte_de_columna turns into
  // the same end.
  if (r + 1 < mapa->primera_fila[std::min<std::uint64_t>(mapa->lineas, line + 1)])
    out.hasta_col = mapa->inicio_fila[r + 1];
  return out;
}

namespace geometria {

// Returns the columns where the second and later rows start, so a line that fits gives an empty
// list. "hello world foo" at 8 columns gives 6 and 12: whitespace stays at the end of the upper
// row.
std::vector<std::uint64_t> cortes_de_linea(std::string_view line, std::uint64_t columnas) {
  line = without_breaks(line);
  std::vector<std::uint64_t> out;
  if (columnas == 0) return out;
  if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) {
    // One byte per character: each row looks back from its limit for the last whitespace.
    const std::uint64_t n = line.size();
    if (columnas >= n) return out;
    for (std::uint64_t start = 0;;) {
      const std::uint64_t limit = start + columnas;
      std::uint64_t b = limit;
      // A word longer than the row finds no whitespace and is cut at the limit. Since at stays
      // above start, each pass moves forward.
      for (std::uint64_t at = limit; at > start; --at) {
        const char c = line[at - 1];
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
          b = at;
          break;
        }
      }
      out.push_back(b);
      if (n - b <= columnas) return out;
      start = b;
    }
  }
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++n)
    step(line, i);
  if (columnas >= n) return out;
  std::uint64_t start = 0;
  std::size_t byte = 0;
  for (;;) {
    const std::uint64_t limit = start + columnas;
    // The row's characters, remembering where the last whitespace among them ends.
    std::uint64_t b = limit;
    // i and byte are the byte positions of the characters k and start, carried along so that each
    // row need not be decoded from the start of the line.
    std::size_t i = byte, b_byte = 0;
    bool spaced = false;
    // More than columnas characters remain at the top of the loop, so the walk cannot run off the
    // line.
    for (std::uint64_t k = start; k < limit; ++k) {
      if (step(line, i)) {
        b = k + 1;
        b_byte = i;
        spaced = true;
      }
    }
    if (!spaced) b_byte = i;
    out.push_back(b);
    if (n - b <= columnas) return out;
    start = b;
    byte = b_byte;
  }
}

std::uint64_t byte_de_columna(std::string_view text, std::uint64_t column) {
  std::uint64_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes do not begin a character. In "añb" column 2 is byte 3, because the second
    // character takes two bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == column) return i;
  }
  return text.size();
}

std::string_view texto_de_fila(std::string_view line, const FilaVisual& fila) {
  line = without_breaks(line);
  const std::uint64_t a = byte_de_columna(line, fila.desde_col);
  const std::uint64_t b = fila.hasta_col ? byte_de_columna(line, *fila.hasta_col) : line.size();
  // On a padding row both ends fall at the end of the line, giving an empty text. The max keeps
  // the length from wrapping if b were below a.
  return line.substr(a, std::max(a, b) - a);
}

std::optional<std::uint64_t> ancho_ajuste_cols(float ancho, const EditorMetrics& metrics) {
  const float w = ancho - 20.0f;
  if (!(w > 0.0f) || !(metrics.char_width > 0.01f)) return std::nullopt;
  const auto cols = plat::num::saturating_cast<std::uint64_t>(std::floor(w / metrics.char_width));
  // Never fewer than 8 columns: with char_width 8, a width of 100 gives 10, while 60 would give 5
  // and is raised to 8.
  return std::max<std::uint64_t>(cols, 8);
}

}  // namespace geometria
}  // namespace text_editor
