// The visible window on the row layout: how many rows to build, scrolling by px and to a row, the
// text position under a point, and the editor state's scroll fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor_rows.hpp"

namespace text_editor::viewport_test {
namespace {

using namespace rows;

constexpr float kInf = std::numeric_limits<float>::infinity();

// 100 rows of 20 px, no map and no folds.
Disposicion hundred_rows() {
  // The text is 100 * 20 = 2000 px high, the figure behind the scroll limits in the tests below. A
  // null map means one row for each line.
  return Disposicion{.lineas = 100, .alto_fila = 20.0f}.con_ajuste(nullptr);
}

// margen counts rows, while alto is in px. Width and metrics stay at their defaults, since the
// tests that use this helper only deal with rows.
Viewport window(float alto, Desplazamiento at = {}, std::uint64_t margen = 0) {
  return {.desplazamiento = at, .margen = margen, .alto = alto};
}

TEST(Viewport, RowsToBuildAndTheLowestScroll) {
  const Disposicion d = hundred_rows();
  struct Case {
    const char* name;
    float alto;
    std::uint64_t completas, materializar;
    float max_y;
  };
  // filas_completas is the height over 20, rounded down and at least 1, and it is not limited by
  // the 100 rows there are. Two more rows are built on top, and at UINT64_MAX that sum has to
  // saturate, as it would otherwise wrap round to 1. max_y is 2000 minus the height, not below 0,
  // and it is 0 for a box not measured yet.
  const Case cases[] = {
      {"ten rows fit in 200 px", 200.0f, 10, 12, 1800.0f},
      {"not measured: a window of 200 rows", 0.0f, 200, 202, 0.0f},
      {"a part of a row still counts one", 5.0f, 1, 3, 1995.0f},
      {"a NaN height is not measured", std::nanf(""), 200, 202, 0.0f},
      {"taller than the text", 5000.0f, 250, 252, 0.0f},
      {"an endless height saturates", kInf, UINT64_MAX, UINT64_MAX, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window(c.alto).filas_completas(d), c.completas);
    EXPECT_EQ(window(c.alto).filas_a_materializar(d), c.materializar);
    EXPECT_EQ(window(c.alto).max_y(d), c.max_y);
  }
  // The height comes from the line height alone: 3 * 20 = 60 px.
  const Viewport tall = Viewport::por_lineas(3, {.line_height = 20.0f});
  EXPECT_EQ(tall.alto, 60.0f);
  EXPECT_EQ(tall.desplazamiento, Desplazamiento{});
  EXPECT_EQ(Viewport::por_lineas(0, {.line_height = 20.0f}).alto, 20.0f);  // at least one line
}

TEST(Viewport, VisibleRangeStartsFromTheNormalisedScroll) {
  const Disposicion d = hundred_rows();
  struct Case {
    const char* name;
    Viewport v;
    // The first row, the row after the last one, and the y at which the first row is painted,
    // which is zero or negative.
    VisibleRows want;
  };
  // An offset of 47 is two rows and 7 px, so row 5 becomes row 7. The end is the first row plus
  // the rows to build, cut at 100. The start is only held inside the text and not to max_y: row 95
  // stays although 90 is the lowest scroll for this height. Past the end it is the text's bottom,
  // row 99 with a full 20 px of offset.
  const Case cases[] = {
      {"rows that fit and two more", window(200.0f, {.fila = 5, .desfase = 7.0f}), {5, 17, -7.0f}},
      {"an offset past a row carries into the next",
       window(200.0f, {.fila = 5, .desfase = 47.0f}),
       {7, 19, -7.0f}},
      {"near the end", window(200.0f, {.fila = 95}), {95, 100, 0.0f}},
      {"beyond the end: the last row", window(200.0f, {.fila = 500}), {99, 100, -20.0f}},
      {"not measured", window(0.0f, {.fila = 3}), {3, 100, 0.0f}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.v.rango_visible(d), c.want) << c.name;

  // Without a height the window still has a bound: 202 rows of a 1000-row text, where the 100-row
  // text above ran out first.
  const Viewport unmeasured = window(0.0f);
  const Disposicion long_text = Disposicion{.lineas = 1000, .alto_fila = 20.0f}.con_ajuste(nullptr);
  EXPECT_EQ(unmeasured.rango_visible(long_text), (VisibleRows{0, 202, 0.0f}));
}

TEST(Viewport, ScrollByPixels) {
  const Disposicion d = hundred_rows();
  struct Case {
    const char* name;
    Desplazamiento from;
    float dy;
    Desplazamiento want;
  };
  // The step is added to the scroll in px, the sum is held between 0 and 1800, and the result is
  // split into row and offset again. Row 1 with 5 px is 25; plus 30 is 55, so row 2 with 15 px.
  const Case cases[] = {
      {"up at the top stays there", {}, -50.0f, {}},
      {"a huge step stops at max_y", {.fila = 3}, 1e30f, {.fila = 90}},
      {"an endless step too", {}, kInf, {.fila = 90}},
      {"into a row", {.fila = 1, .desfase = 5.0f}, 30.0f, {.fila = 2, .desfase = 15.0f}},
      {"an exact multiple lands on its row", {}, 60.0f, {.fila = 3}},
      {"x is carried along", {.fila = 4, .x = 12.5f}, -20.0f, {.fila = 3, .x = 12.5f}},
      {"NaN is clamped to the top", {.fila = 4}, std::nanf(""), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window(200.0f, c.from).desplazar_y(d, c.dy), c.want) << c.name;

  EXPECT_EQ((Desplazamiento{.fila = 2, .desfase = 5.0f}).y_documento(d), 45.0f);
  EXPECT_EQ(Desplazamiento::desde_y(-3.0f, 4.0f, d), (Desplazamiento{.x = 4.0f}));
  // desde_y knows no window height, so it stops at the last row, 99, and not at row 90 as
  // desplazar_y does.
  EXPECT_EQ(Desplazamiento::desde_y(1e9f, 0.0f, d).fila, 99u);
  // A negative offset borrows from the row: 20 - 30 is -10 px, which is held at 0.
  EXPECT_EQ((Desplazamiento{.fila = 1, .desfase = -30.0f}).normalizar(d), Desplazamiento{});
}

TEST(Viewport, KeepARowInSightWithAMargin) {
  const Disposicion d = hundred_rows();
  struct Case {
    const char* name;
    Desplazamiento from;
    std::uint64_t margen, row;
    Desplazamiento want;
  };
  // A row already clear of the margin leaves the scroll as it was, offset included. Otherwise the
  // scroll moves just far enough. Row 4 starts at 80 and two rows of margin make 40, so row 2 is
  // on top. Without a margin, row 20 ends at 420, and 420 - 200 = 220 is row 11. Results are then
  // held between 0 and max_y.
  const Case cases[] = {
      // Row 50's bottom (1020) plus two rows touches the window's bottom: 860 + 200.
      {"below the window", {}, 2, 50, {.fila = 43}},
      {"visible and clear of the margin",
       {.fila = 1, .desfase = 3.0f},
       2,
       5,
       {.fila = 1, .desfase = 3.0f}},
      {"inside the top margin: two rows show above it",
       {.fila = 3, .desfase = 5.0f},
       2,
       4,
       {.fila = 2}},
      {"the margin at the top stops at 0", {.fila = 10}, 2, 1, {}},
      {"the margin at the end stops at max_y", {}, 2, 99, {.fila = 90}},
      {"no margin: just its bottom", {}, 0, 20, {.fila = 11}},
      {"a row beyond the text is the end", {}, 0, UINT64_MAX, {.fila = 90}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window(200.0f, c.from, c.margen).asegurar_fila_visible(d, c.row), c.want) << c.name;
}

// Text of lines 0..9, 10 px columns and 20 px rows.
const EditorMetrics kGrid{.line_height = 20.0f, .char_width = 10.0f};

TEST(Viewport, PointToPosition) {
  const EditorState s = state_of("abc⏎defgh⏎ij⏎klm", "0:0");
  const Disposicion d = s.disposicion(kGrid);
  const Monoespaciada mono(10.0f);
  struct Case {
    const char* name;
    Desplazamiento scroll;
    float x, y;
    Pos want;
  };
  // The text starts 10 px from the left and 7 px from the top of the box, which is why each point
  // is written as a sum. Columns round to the nearest caret place, 15 px being 1.5 and so 2, while
  // rows round down. The scroll is added first: 16 + 45 = 61 px is row 3. Columns are not held to
  // the line's length, so a caller has to clamp them.
  const Case cases[] = {
      {"on a character", {}, 10.0f + 20.0f, 7.0f + 25.0f, {1, 2}},
      {"halves round up", {}, 10.0f + 15.0f, 7.0f, {0, 2}},
      {"left of the text: column 0", {}, 3.0f, 7.0f + 45.0f, {2, 0}},
      {"above the text: the first row", {}, 30.0f, -40.0f, {0, 2}},
      {"below the last row: the last row", {}, 10.0f, 5000.0f, {3, 0}},
      {"right of a line: the column is not clamped", {}, 10.0f + 90.0f, 7.0f, {0, 9}},
      {"scrolled down and sideways",
       {.fila = 2, .desfase = 5.0f, .x = 20.0f},
       10.0f,
       7.0f + 16.0f,
       {3, 2}},
      {"NaN is the start", {}, std::nanf(""), std::nanf(""), {0, 0}},
      {"huge values give the last row", {}, 1e30f, 1e30f, {3, UINT64_MAX}},
  };
  for (const Case& c : cases) {
    const Viewport v{.desplazamiento = c.scroll, .metricas = kGrid};
    EXPECT_EQ(v.pos_en(d, s, mono, c.x, c.y), c.want) << c.name;
    // The state's own pos_en must agree with the viewport's, which is handed the layout and the
    // measurer.
    EXPECT_EQ(s.pos_en(v, c.x, c.y), c.want) << c.name;
  }
}

TEST(Viewport, PointOnWrappedRowsAndFolds) {
  // Wrapped at 8 columns: rows «aaaa␣», «bbbb␣», «cccc»; line 0's fold hides lines 1 and 2.
  EditorState s = state_of("a⏎␣b⏎␣c⏎aaaa␣bbbb␣cccc", "0:0");
  s.alternar_pliegue(0);
  s.set_ajuste(true);
  const Viewport v{.ancho = 100.0f, .alto = 200.0f, .metricas = kGrid};
  // The map is built from the same width and metrics as v, so the points below are read on rows of
  // the same box.
  s.preparar_ajuste(v.ancho, v.metricas);
  const auto at_row = [](std::uint64_t row) {
    return 7.0f + 20.0f * static_cast<float>(row) + 1.0f;
  };
  // Column 2 of the row that starts at 5 is column 7 of the line.
  EXPECT_EQ(s.pos_en(v, 10.0f + 20.0f, at_row(2)), (Pos{3, 7}));
  EXPECT_EQ(s.pos_en(v, 10.0f + 40.0f, at_row(3)), (Pos{3, 14}));  // the last row is not cut
  // Right of a wrapped row's end: the next row's first column.
  EXPECT_EQ(s.pos_en(v, 10.0f + 70.0f, at_row(1)), (Pos{3, 5}));
  EXPECT_EQ(s.pos_en(v, 10.0f, at_row(0)), (Pos{0, 0}));
}

TEST(EditorScroll, ByPixelsAndToTheCaretCountRows) {
  // Twenty lines of three rows each at 8 columns.
  std::string text;
  // Breaks go only between lines. One after the last would add an empty line and a 61st row, and
  // the limit below would move.
  for (int i = 0; i < 20; ++i)
    text += std::string(i ? "⏎" : "") + "aaaa␣bbbb␣cccc";
  EditorState s = state_of(text, "10:12");
  s.set_ajuste(true);
  // Set to a value other than 0 so that the reset checked below shows: with wrap on there is no
  // sideways scroll to keep.
  s.scroll_x = 30.0f;
  const Viewport v{.ancho = 100.0f, .alto = 200.0f, .metricas = kGrid};

  // 45 px over 20 px rows is two rows and 5 px, counted in wrapped rows and not in lines.
  s.desplazar_px(v, 45.0f);
  EXPECT_NE(s.mapa_ajuste, nullptr);  // brought up to date for the box
  EXPECT_EQ(s.scroll_row, 2u);
  EXPECT_EQ(s.scroll_offset, 5.0f);
  EXPECT_EQ(s.scroll_x, 0.0f);

  s.desplazar_px(v, 1e9f);
  EXPECT_EQ(s.scroll_row, 50u);  // 60 rows, 10 in sight
  EXPECT_EQ(s.scroll_offset, 0.0f);

  // The caret on line 10's third row is row 32; its bottom at the window's bottom is row 23 on top.
  s.asegurar_caret_visible(v);
  EXPECT_EQ(s.scroll_row, 23u);
  EXPECT_EQ(s.scroll_offset, 0.0f);
}

TEST(EditorScroll, ByLines) {
  const std::string ten = numbered_lines(10);
  struct Case {
    const char* name;
    std::uint64_t from;
    std::int32_t lines;
    std::uint64_t want;
  };
  // The result is held between 0 and 9, the last line. For the high-bits case the low 32 bits are
  // 3, and 3 + 1 = 4.
  const Case cases[] = {
      {"up past the top stops at 0", 2, -5, 0},
      {"down past the end stops at the last line", 8, 10, 9},
      {"within the text", 3, 2, 5},
      {"the least step", 0, std::numeric_limits<std::int32_t>::min(), 0},
      // Added on the low 32 bits: the high bits go, and a sum past INT32_MAX wraps below 0.
      {"high bits are dropped", (std::uint64_t{1} << 32) + 3, 1, 4},
      {"a sum past the 32-bit range wraps below 0", 5, std::numeric_limits<std::int32_t>::max(), 0},
  };
  for (const Case& c : cases) {
    EditorState s = state_of(ten, "0:0");
    s.scroll_row = c.from;
    // A part-row offset to start from, so that its reset shows in every case, even where the row
    // does not move.
    s.scroll_offset = 4.0f;
    s.scroll_by(c.lines);
    EXPECT_EQ(s.scroll_row, c.want) << c.name;
    EXPECT_EQ(s.scroll_offset, 0.0f) << c.name;
  }
}

TEST(EditorScroll, CaretLineInSightWithoutALayout) {
  const std::string text = numbered_lines(30);
  struct Case {
    const char* name;
    std::string caret;
    std::uint64_t from, rows, want;
    float want_offset;
  };
  const Case cases[] = {
      {"no rows: nothing at all", "20:0", 0, 0, 0, 4.0f},
      {"above: to its line", "2:0", 5, 10, 2, 0.0f},
      {"below: its line at the bottom", "20:0", 0, 10, 11, 0.0f},
      {"in sight: stays", "5:0", 3, 10, 3, 0.0f},
      {"on the last row in sight: stays", "12:1", 3, 10, 3, 0.0f},
      {"just below it", "13:1", 3, 10, 4, 0.0f},
      {"a caret past the text counts as the last line", "99:0", 0, 10, 20, 0.0f},
  };
  for (const Case& c : cases) {
    EditorState s = state_of(text, c.caret);
    s.scroll_row = c.from;
    s.scroll_offset = 4.0f;
    s.ensure_caret_visible(c.rows);
    EXPECT_EQ(s.scroll_row, c.want) << c.name;
    EXPECT_EQ(s.scroll_offset, c.want_offset) << c.name;
  }
}

}  // namespace
}  // namespace text_editor::viewport_test
