/*
 * Checks how text lines become visual rows: where a line is cut to a width, how a map numbers the
 * resulting rows, and how closed folds take rows away. The hand-written layout tests build a
 * Buffer from marked text and pass ranges or a MapaAjuste to layout(), whose Disposicion then
 * answers questions between lines, columns, rows and pixels. The random test takes the longer path
 * through EditorState, where floors, wrapping and folds are set before the layout is asked for,
 * and compares the answers in both directions.
 */
#include "text_editor/geometria.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/marked_text.hpp"
#include "text_editor/state.hpp"

namespace text_editor::geometria_test {
namespace {

using korin_test::t;
using text_editor_core::Buffer;

// An empty optional means there is nothing to wrap, and it becomes a null pointer, the same value
// layout() takes by default for a layout without a map.
std::shared_ptr<const MapaAjuste> shared(std::optional<MapaAjuste> m) {
  return m ? std::make_shared<const MapaAjuste>(std::move(*m)) : nullptr;
}

// Rows are 10 px tall here, so the pixel expectations below are ten times a row number: y_de(2) is
// 20.
Disposicion layout(const Buffer& b, std::shared_ptr<const MapaAjuste> map = nullptr,
                   std::vector<TramoPlegado> folds = {}) {
  return Disposicion{.lineas = b.len_lines(), .alto_fila = 10.0f}
      .con_ajuste(std::move(map))
      .con_pliegues(std::move(folds));
}

// The wanted numbers are the columns where the second and later rows begin; the first row's 0 is
// not listed. With 6 columns, «aaaa bbbb cccc» first offers «aaaa b», whose last space is column
// 4, so the cut is at 5. From there «bbbb c» gives 10, and the remaining «cccc» fits.
TEST(CortesDeLinea, BreakAfterWhitespaceElseHard) {
  struct Case {
    const char* name;
    std::string line;
    std::uint64_t columns;
    std::vector<std::uint64_t> want;
  };
  const Case cases[] = {
      {"at spaces", "aaaa␣bbbb␣cccc", 6, {5, 10}},
      {"hard inside a word", "abcdefghij", 4, {4, 8}},
      {"carriage return and line feed do not count", "aaaa␣bbbb␣cccc␍⏎", 6, {5, 10}},
      {"fits", "abcd⏎", 4, {}},
      {"one column", "abc", 1, {1, 2}},
      {"only the width decides which space ends a row", "ab␣␣cd", 3, {3}},
      {"multi-byte characters are one column", "ññññ␣ññ", 5, {5}},
      {"other whitespace counts", "aa\u3000bbbb", 4, {3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(geometria::cortes_de_linea(t(c.line), c.columns), c.want) << c.name;
}

TEST(Geometria, WrapWidthTextOfRowsAndMeasures) {
  const EditorMetrics m;  // 7.2 px columns
  // 740 px would hold 102 columns of 7.2 px, yet 100 are expected below, so part of the width is
  // set aside before dividing. A width too small, a zero character width or a NaN gives nullopt
  // rather than a number of columns.
  EXPECT_EQ(geometria::ancho_ajuste_cols(50.0f, m), 8u);  // 4 columns fit, raised to 8
  EXPECT_EQ(geometria::ancho_ajuste_cols(20.0f, m), std::nullopt);
  EXPECT_EQ(geometria::ancho_ajuste_cols(740.0f, m), 100u);
  EXPECT_EQ(geometria::ancho_ajuste_cols(500.0f, {.char_width = 0.0f}), std::nullopt);
  EXPECT_EQ(geometria::ancho_ajuste_cols(std::nanf(""), m), std::nullopt);

  // «ñ» takes two bytes, so column 2 of «añb» is byte 3. A column past the end gives the length in
  // bytes, 4.
  EXPECT_EQ(geometria::byte_de_columna("añb", 2), 3u);
  EXPECT_EQ(geometria::byte_de_columna("añb", 9), 4u);
  // A row without hasta_col runs to the end of the line but leaves out the line break. A row
  // starting at kFilaRelleno is padding and has no text, whatever the line holds.
  EXPECT_EQ(geometria::texto_de_fila("añb\r\n", {.desde_col = 1}), "ñb");
  EXPECT_EQ(geometria::texto_de_fila("aaaa bbbb", {.desde_col = 0, .hasta_col = 5}), "aaaa ");
  EXPECT_EQ(geometria::texto_de_fila("ab", {.desde_col = kFilaRelleno}), "");

  const Monoespaciada mono(8.0f);
  EXPECT_EQ(mono.ancho("ñañ"), 24.0f);
  EXPECT_EQ(mono.x_de_columna("", 3), 24.0f);
  // Positions are clamped at both ends: left of the text is column 0, and a quotient too large for
  // the integer saturates, since converting such a float directly is undefined. The empty line
  // does not limit the column: 11.9 / 8 is about 1.49 and gives 1.
  EXPECT_EQ(mono.columna_en_x("", -3.0f), 0u);
  EXPECT_EQ(mono.columna_en_x("", 11.9f), 1u);
  EXPECT_EQ(mono.columna_en_x("", 12.0f), 2u);  // halves round up
  EXPECT_EQ(mono.columna_en_x("", 1e30f), UINT64_MAX);
}

TEST(MapaAjuste, BuildIdentityAndFloors) {
  const Buffer fits = Buffer::from_str(t("abc⏎de"));
  // No map is built when no line needs a cut, when the width is zero columns or when there are no
  // lines.
  EXPECT_EQ(MapaAjuste::construir(8, 2, fits.line_lens(), fits), std::nullopt);
  EXPECT_EQ(MapaAjuste::construir(0, 2, fits.line_lens(), fits), std::nullopt);
  EXPECT_EQ(MapaAjuste::identidad(0), std::nullopt);

  const Buffer b = Buffer::from_str(t("aaaa␣bbbb⏎x"));
  const auto map = MapaAjuste::construir(6, 2, b.line_lens(), b);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->primera_fila, (std::vector<std::uint32_t>{0, 2, 3}));
  EXPECT_EQ(map->inicio_fila, (std::vector<std::uint32_t>{0, 5, 0}));

  // Floors pad each line up to its count; a line already taller keeps its rows.
  const MapaAjuste floored = MapaAjuste::con_piso(*map, std::vector<std::uint64_t>{1, 3});
  EXPECT_EQ(floored.primera_fila, (std::vector<std::uint32_t>{0, 2, 5}));
  EXPECT_EQ(floored.inicio_fila, (std::vector<std::uint32_t>{0, 5, 0, kFilaRelleno, kFilaRelleno}));
  EXPECT_EQ(MapaAjuste::con_piso(*map, std::vector<std::uint64_t>{3}), *map);  // not one per line
}

TEST(Disposicion, FloorsGivePaddingRowsOfTheirLine) {
  const Buffer b = Buffer::from_str(t("ab⏎cd"));
  const Disposicion d =
      layout(b, shared(MapaAjuste::con_piso(*MapaAjuste::identidad(2), std::vector<std::uint64_t>{1, 3})));
  EXPECT_EQ(d.filas(), 4u);
  EXPECT_EQ(d.alto_total(), 40.0f);
  for (std::uint64_t row : {2u, 3u}) {
    const FilaVisual f = d.linea_de_fila(row);
    EXPECT_EQ(f.linea, 1u);
    EXPECT_EQ(geometria::texto_de_fila(b.line(1), f), "");
  }
  EXPECT_EQ(geometria::texto_de_fila(b.line(1), d.linea_de_fila(1)), "cd");
}

TEST(Disposicion, FoldRangesAreFilteredClampedAndMerged) {
  const Buffer b = Buffer::from_str(t("0⏎1⏎2⏎3⏎4⏎5⏎6⏎7"));
  struct Case {
    const char* name;
    std::vector<TramoPlegado> in;
    std::vector<TramoPlegado> want;
  };
  const Case cases[] = {
      {"touching ranges merge", {{5, 6}, {2, 4}}, {{2, 6}}},
      {"overlapping ranges merge", {{2, 5}, {3, 4}}, {{2, 5}}},
      {"apart stay apart", {{1, 2}, {4, 5}}, {{1, 2}, {4, 5}}},
      {"no header above line 0", {{0, 3}}, {}},
      {"past the last line", {{8, 9}}, {}},
      {"on the last line, clamped", {{7, 99}}, {{7, 7}}},
      {"reversed", {{5, 4}}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout(b, nullptr, c.in).tramos, c.want) << c.name;
}

TEST(Disposicion, HiddenLinesShowOnTheirHeader) {
  const Buffer b = Buffer::from_str(t("0⏎1⏎2⏎3⏎4⏎5"));
  const Disposicion d = layout(b, nullptr, {{2, 3}});  // header line 1
  EXPECT_EQ(d.filas(), 4u);
  EXPECT_EQ(d.fila_de_pos(3, 1), 1u);  // hidden: on the header's row
  EXPECT_EQ(d.fila_de_linea(4), 2u);
  EXPECT_EQ(d.linea_de_fila(2).linea, 4u);  // the row after the header
  EXPECT_TRUE(d.esta_oculta(2));
  EXPECT_FALSE(d.esta_oculta(4));
  EXPECT_EQ(d.pliegue_que_oculta(3), (TramoPlegado{2, 3}));
  EXPECT_EQ(d.fila_de_linea(99), 3u);  // clamped
  EXPECT_EQ(d.linea_de_fila(99).linea, 5u);
  EXPECT_EQ(d.y_de(2), 20.0f);
  EXPECT_EQ(d.fila_en_y(29.9f), 2u);
  EXPECT_EQ(d.fila_en_y(-1.0f), 0u);
  EXPECT_EQ(d.fila_en_y(1e9f), 3u);
}

TEST(Disposicion, WrappedRowOfAColumn) {
  const Buffer b = Buffer::from_str(t("aaaa␣bbbb"));
  const Disposicion d = layout(b, shared(MapaAjuste::construir(6, 1, b.line_lens(), b)));
  EXPECT_EQ(d.fila_de_pos(0, 4), 0u);
  EXPECT_EQ(d.fila_de_pos(0, 5), 1u);  // a break's column starts the next row
  EXPECT_EQ(d.linea_de_fila(0), (FilaVisual{.linea = 0, .desde_col = 0, .hasta_col = 5}));
  // The last row of a line has no hasta_col, so the caret position after the last character still
  // belongs to it.
  EXPECT_EQ(d.linea_de_fila(1), (FilaVisual{.linea = 0, .desde_col = 5}));
}

// A map for one line has no row entries for the second line, so con_ajuste drops it and the layout
// goes on unwrapped.
TEST(Disposicion, MapForAnotherLineCountIsIgnored) {
  const Buffer b = Buffer::from_str(t("aaaa␣bbbb"));
  const Buffer two = Buffer::from_str(t("a⏎b"));
  EXPECT_EQ(layout(two, shared(MapaAjuste::construir(6, 1, b.line_lens(), b))).ajuste, nullptr);
}

// Random texts with every break kind, wrap widths, floors and closed folds: the row of every
// visible position leads back to it, every row is below filas(), and a line's rows joined give
// the line without its breaks.
TEST(Disposicion, RandomLayoutsAgreeBothWays) {
  // The fixed seed keeps the sequence of generated numbers the same from run to run, so a failing
  // round can be repeated.
  std::mt19937 rng(86);
  const std::vector<std::string> pieces = {"a",  "bb",   " ",      "ñ",      "\t", "\n",
                                           "\r", "\r\n", "\x0B",   "\x0C",   "\u0085",
                                           "\u2028", "\u2029", "  ", "wordy", "\u3000"};
  for (int round = 0; round < 300; ++round) {
    EditorState s;
    std::string text;
    // The piece count is drawn once, before the loop. Neighbouring \r and \n pieces can join into
    // a single break.
    for (int i = std::uniform_int_distribution(0, 60)(rng); i > 0; --i)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    s.set_text(text);
    if (rng() % 3 == 0) {
      // There is one floor for each line because con_piso ignores a list of any other length.
      for (std::uint64_t i = 0; i < s.line_count(); ++i)
        s.pisos.push_back(std::uniform_int_distribution<std::uint64_t>(0, 3)(rng));
    }
    s.set_ajuste(rng() % 4 != 0);
    const EditorMetrics m;
    // The map is prepared after the floors and the wrap switch, which both shape it. The width
    // runs from 20 px, too narrow to wrap, up to 13 more columns.
    s.preparar_ajuste(20.0f + m.char_width * static_cast<float>(rng() % 14), m);
    // Folds closed where the text has them, and some headers that start none.
    for (const Plegable& p : s.plegables())
      if (rng() % 2) s.alternar_pliegue(p.inicio);
    s.plegados.push_back(s.line_count() + 3);
    s.cursor.set_caret(s.buffer, rng() % s.line_count(), rng() % 4);
    // The random caret may have landed on a hidden line; the rescue moves it to a visible one, as
    // checked below.
    s.rescatar_caret();

    const Disposicion d = s.disposicion(m);
    SCOPED_TRACE(korin_test::marked(text));
    EXPECT_FALSE(d.esta_oculta(s.cursor.head.line));
    for (std::uint64_t line = 0; line < s.line_count(); ++line) {
      const std::string full = s.buffer.line(line);
      std::string joined;
      // The bound is inclusive so that the position after the last character is tried too.
      for (std::uint64_t col = 0; col <= s.buffer.line_len_chars(line); ++col) {
        const std::uint64_t row = d.fila_de_pos(line, col);
        ASSERT_LT(row, d.filas());
        // A hidden line's position maps to its header's row, which leads back to the header and
        // not to this line, so only the row bound is checked.
        if (d.esta_oculta(line)) continue;
        const FilaVisual f = d.linea_de_fila(row);
        ASSERT_EQ(f.linea, line) << "col " << col;
        EXPECT_LE(f.desde_col, col);
        if (f.hasta_col) {
          EXPECT_LT(col, *f.hasta_col);
        }
      }
      if (d.esta_oculta(line)) continue;
      // Every row of the line, from its first, joined.
      for (std::uint64_t row = d.fila_de_linea(line); row < d.filas(); ++row) {
        const FilaVisual f = d.linea_de_fila(row);
        if (f.linea != line) break;
        joined += geometria::texto_de_fila(full, f);
      }
      // Only line feeds and carriage returns are taken off, so another break, such as U+2028, is
      // expected to remain in the row text.
      std::string bare = full;
      while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
        bare.pop_back();
      EXPECT_EQ(joined, bare) << "line " << line;
    }
  }
}

}  // namespace
}  // namespace text_editor::geometria_test
