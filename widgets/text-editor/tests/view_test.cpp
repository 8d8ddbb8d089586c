// What a view paints a window of rows with: the window's pieces and places, the per-row slices of
// runs and spans, the indentation guides follow, the alpha helper and the default palette.
#include "text_editor/view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "editor_rows.hpp"

namespace text_editor::view_test {
namespace {

using namespace rows;
using text_editor_core::highlight::HighlightKind;

// Line 1 «aaaa␣bbbb␣cccc» wraps at 8 columns into rows from columns 0, 5 and 10: displayed rows
// 1, 2 and 3. Line 2 «x» heads a fold over line 3 «␣y», closed where a test says.
constexpr std::string_view kText = "head⏎aaaa␣bbbb␣cccc⏎x⏎␣y";

// The map is built for a 100 px box. Ten px are left out on each side and the other 80 hold eight
// 10 px columns. set_ajuste only turns wrapping on; without preparar_ajuste there would be no map
// and no wrapped rows to test.
EditorState wrapped() {
  EditorState s = state_of(kText, "0:0");
  s.set_ajuste(true);
  s.preparar_ajuste(100.0f, {.char_width = 10.0f});
  return s;
}

TEST(Ventana, PiecesOfARangeOnTheWindowsRows) {
  const EditorState s = wrapped();
  const Disposicion d = s.disposicion({});
  struct Case {
    const char* name;
    // primera and filas give the window in displayed rows. from and to are columns of the whole
    // line, with to excluded.
    std::uint64_t primera, filas, line, from, to;
    std::vector<TramoFila> want;
  };
  const Case cases[] = {
      {"over three rows",
       0,
       10,
       1,
       3,
       12,
       {{.fila = 1, .desde = 3, .hasta = 5},
        {.fila = 2, .desde = 0, .hasta = 5},
        {.fila = 3, .desde = 0, .hasta = 2, .ultima = true}}},
      {"a window from the second row",
       2,
       10,
       1,
       3,
       12,
       {{.fila = 0, .desde = 0, .hasta = 5}, {.fila = 1, .desde = 0, .hasta = 2, .ultima = true}}},
      {"a window of the middle row", 2, 1, 1, 0, 14, {{.fila = 0, .desde = 0, .hasta = 5}}},
      {"equal ends: nothing", 0, 10, 1, 4, 4, {}},
      {"reversed ends: nothing", 0, 10, 1, 9, 4, {}},
      {"a row's break column starts the next piece",
       0,
       10,
       1,
       5,
       6,
       {{.fila = 2, .desde = 0, .hasta = 1}}},
      {"past the line's end on its last row",
       0,
       10,
       1,
       12,
       99,
       {{.fila = 3, .desde = 2, .hasta = 89, .ultima = true}}},
      {"an unwrapped line", 0, 10, 0, 1, 3, {{.fila = 0, .desde = 1, .hasta = 3, .ultima = true}}},
      {"a line past the text", 0, 10, 9, 0, 3, {}},
      {"an empty window", 0, 0, 1, 0, 3, {}},
      {"rows below the window", 0, 2, 1, 6, 12, {}},
  };
  for (const Case& c : cases) {
    const Ventana w{.disposicion = d, .primera = c.primera, .filas = c.filas};
    // The name is printed with a failure because every case shares this one check.
    EXPECT_EQ(w.tramos(c.line, c.from, c.to), c.want) << c.name;
  }
}

TEST(Ventana, PlacesRowsAndLines) {
  EditorState s = wrapped();
  ASSERT_TRUE(s.alternar_pliegue(2));  // hides line 3
  const Disposicion d = s.disposicion({});
  const Ventana w{.disposicion = d, .primera = 1, .filas = 3};
  struct Case {
    const char* name;
    std::uint64_t line, col;
    std::optional<RowPlace> want;
  };
  // Column 5 is both the end of one row and the start of the next, and it belongs to the next, so
  // a caret there is painted once. Past the text the column keeps growing on the last row: 40 - 10
  // = 30. A place outside the window, above or below, is nullopt and not a clamped row.
  const Case cases[] = {
      {"at a wrap point: the next row, column 0", 1, 5, RowPlace{1, 0}},
      {"inside a row", 1, 7, RowPlace{1, 2}},
      {"at the line's end", 1, 14, RowPlace{2, 4}},
      {"past the line's end: its last row", 1, 40, RowPlace{2, 30}},
      {"above the window", 0, 1, std::nullopt},
      {"below the window", 2, 0, std::nullopt},
      {"a hidden line", 3, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(w.ubicar(c.line, c.col), c.want) << c.name;

  // Arguments count from the window's first row, so 0 is displayed row 1 and linea_de(2) is
  // displayed row 3.
  EXPECT_EQ(w.fila_de(0), (FilaVisual{.linea = 1, .desde_col = 0, .hasta_col = 5}));
  EXPECT_EQ(w.linea_de(2), 1u);
  EXPECT_EQ(w.rango_lineas(), std::pair(std::uint64_t{1}, std::uint64_t{1}));
  EXPECT_EQ((Ventana{.disposicion = d, .primera = 2, .filas = 9}).rango_lineas(),
            std::pair(std::uint64_t{1}, std::uint64_t{2}));  // rows past the text: the last
  EXPECT_EQ((Ventana{.disposicion = d, .primera = 3, .filas = 0}).rango_lineas(),
            std::pair(std::uint64_t{0}, std::uint64_t{0}));
  EXPECT_EQ(w.tramos(3, 0, 2), std::vector<TramoFila>{});  // hidden
}

const Color kRed{1.f, 0.f, 0.f, 1.f};
const Color kBlue{0.f, 0.f, 1.f, 1.f};

TEST(RowSlices, ColourRunsAreCutInBytes) {
  // «áé␣íó␣ú» (12 bytes) wrapped at columns 3 and 6: bytes 0..5, 5..10 and 10..12.
  const std::string text = "áé íó ú\r\n";
  // Rows are given in columns and runs in bytes, so the cut has to go through the UTF-8 text. The
  // accented letters take two bytes each, which keeps the two counts apart.
  const FilaVisual middle{.desde_col = 3, .hasta_col = 6};
  // hasta_col left unset means the row goes on to the line's end.
  const FilaVisual last{.desde_col = 6};
  // On the middle row, bytes 5..10, the first run becomes 0..5, the second ends before the row and
  // is dropped, and the third becomes 1..5. On the last row the first run stops at byte 12, short
  // of the two bytes of the line break.
  const std::vector<ColorRun> runs = {{0, 14, kRed}, {0, 4, kBlue}, {6, 12, kBlue}};
  const RowItems<ColorRun> mid = view::runs_de_fila(runs, text, middle);
  EXPECT_EQ(std::vector<ColorRun>(mid.begin(), mid.end()),
            (std::vector<ColorRun>{{0, 5, kRed}, {1, 5, kBlue}}));
  const RowItems<ColorRun> end = view::runs_de_fila(runs, text, last);
  EXPECT_FALSE(end.borrowed());
  EXPECT_EQ(std::vector<ColorRun>(end.begin(), end.end()),
            (std::vector<ColorRun>{{0, 2, kRed}, {0, 2, kBlue}}));
  EXPECT_TRUE(view::runs_de_fila(runs, text, {.desde_col = kFilaRelleno}).empty());  // padding

  // A default FilaVisual is the whole line, so nothing is cut and the red run keeps its end at 14,
  // line break included. The result points into runs, which therefore has to outlive it.
  const RowItems<ColorRun> whole = view::runs_de_fila(runs, text, {});
  EXPECT_TRUE(whole.borrowed());
  EXPECT_EQ(whole.items().data(), runs.data());  // the caller's own list, uncopied
  EXPECT_EQ(whole.size(), 3u);
}

TEST(RowSlices, SpansAndStyledSpansAreCutInColumns) {
  const FilaVisual row{.desde_col = 5, .hasta_col = 10};
  // For columns 5..10, String 3..8 becomes 0..3 and Comment 8..14 becomes 3..5. Keyword ends
  // before the row and Type starts at its excluded end, so both are dropped.
  const std::vector<Span> spans = {{0, 3, HighlightKind::Keyword},
                                   {3, 8, HighlightKind::String},
                                   {8, 14, HighlightKind::Comment},
                                   {10, 12, HighlightKind::Type}};
  const RowItems<Span> cut = view::spans_de_fila(spans, row);
  EXPECT_EQ(std::vector<Span>(cut.begin(), cut.end()),
            (std::vector<Span>{{0, 3, HighlightKind::String}, {3, 5, HighlightKind::Comment}}));
  EXPECT_EQ(view::spans_de_fila(spans, {}).items().data(), spans.data());
  // With no end column, spans are only shifted and cut at the front: 8..14 starts at 10 and
  // becomes 0..4.
  const RowItems<Span> tail = view::spans_de_fila(spans, {.desde_col = 10});
  EXPECT_EQ(std::vector<Span>(tail.begin(), tail.end()),
            (std::vector<Span>{{0, 4, HighlightKind::Comment}, {0, 2, HighlightKind::Type}}));

  // Every style field is set so that one lost in the cut makes the comparison below fail. Columns
  // 4..7 meet the row at 5..7, which is 0..2 from its start.
  const StyledSpan link{.start = 4,
                        .end = 7,
                        .font_family = "Liberation Mono",
                        .color = kBlue,
                        .background = kRed,
                        .underline = kBlue,
                        .weight = 700,
                        .flags = StyledSpan::kItalic};
  const std::vector<StyledSpan> styled = {link, {.start = 0, .end = 2}};
  const RowItems<StyledSpan> styled_cut = view::styled_de_fila(styled, row);
  ASSERT_EQ(styled_cut.size(), 1u);
  StyledSpan want = link;
  want.start = 0;
  want.end = 2;
  EXPECT_EQ(styled_cut[0], want);  // the style travels unchanged
  EXPECT_TRUE(view::styled_de_fila(styled, {}).borrowed());
}

TEST(ViewHelpers, IndentationOfTheNearestNonBlankLine) {
  std::string blank_run = "␣␣x";
  for (int i = 0; i < 65; ++i)
    blank_run += "⏎␣";
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t line, want;
  };
  // A blank line takes the depth of the nearest line above it that has text, never of one below:
  // the first case gives 4 though y sits at 0. Tabs go to the next stop, so two spaces and two
  // tabs measure 2, 4, 8.
  const Case cases[] = {
      {"a blank line below four spaces", "␣␣␣␣x⏎⏎y", 1, 4},
      {"a line of its own", "␣␣x", 0, 2},
      {"a tab goes to the next multiple of 4", "⇥x", 0, 4},
      {"a space and a tab are still 4", "␣⇥x", 0, 4},
      {"two tabs after two spaces", "␣␣⇥⇥x", 0, 8},
      {"spaces before a carriage return are blank", "␣␣␣x⏎␣␣␍⏎␣", 2, 3},
      {"the line and the 64 above all blank: 0", blank_run, 65, 0},
      {"the 64th line above still counts", blank_run, 64, 2},
      {"a line past the text is blank", "␣␣x", 5, 2},
      {"nothing but blanks", "⏎⏎", 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view::sangria_efectiva(state_of(c.text, "0:0"), c.line), c.want) << c.name;
}

TEST(ViewHelpers, WithAlphaQuantisesAndMultiplies) {
  const Color white{1.f, 1.f, 1.f, 1.f};
  struct Case {
    const char* name;
    Color in;
    float f;
    Color want;
  };
  // Channels are rounded to 8 bits, but the product with the factor drops its fraction: 255 * 0.5
  // = 127.5 gives 127. The stored alpha is rounded before it is multiplied, so 0.5 becomes 128 and
  // then 64; multiplying first would give 63.
  const Case cases[] = {
      {"half of opaque", white, 0.5f, {1.f, 1.f, 1.f, 127.f / 255.f}},
      {"a factor above 1 is 1", white, 2.0f, white},
      {"below 0 is 0", white, -1.0f, {1.f, 1.f, 1.f, 0.f}},
      {"NaN is 0", white, std::nanf(""), {1.f, 1.f, 1.f, 0.f}},
      {"channels round to 8 bits",
       {0.5f, 0.2f, 0.0f, 0.5f},
       1.0f,
       {128.f / 255.f, 51.f / 255.f, 0.f, 128.f / 255.f}},
      {"the existing alpha is multiplied",
       {0.f, 0.f, 0.f, 0.5f},
       0.5f,
       {0.f, 0.f, 0.f, 64.f / 255.f}},
      {"channels out of range are clamped",
       {2.f, -1.f, std::nanf(""), 9.f},
       1.0f,
       {1.f, 0.f, 0.f, 1.f}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view::with_alpha(c.in, c.f), c.want) << c.name;
}

TEST(ViewHelpers, DefaultPalette) {
  const EditorPalette p;
  // The red shift has no mask, so the constants must stay within 24 bits or red would exceed 1.
  // Alpha is always 1.
  const auto hex = [](std::uint32_t rgb) {
    return Color{static_cast<float>(rgb >> 16) / 255.f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
                 static_cast<float>(rgb & 0xFF) / 255.f, 1.f};
  };
  const std::pair<Color, std::uint32_t> fields[] = {
      {p.fondo, 0x10141c},
      {p.fondo_linea_actual, 0x161a24},
      {p.seleccion, 0x3a4e80},
      {p.fondo_margen, 0x12161e},
      {p.texto, 0xd6dee8},
      {p.numero_linea, 0x8c98aa},
      {p.numero_linea_actual, 0xd6dee8},
      {p.caret, 0x6e8cdc},
      {p.guia_sangria, 0x364056},
      {p.marca_pliegue, 0x364056},
      {p.error, 0xdc6e6e},
      {p.advertencia, 0xe5c07b},
      {p.info, 0x61afef},
      {p.pista, 0x8c98aa},
  };
  // The message shows the expected colour in hex. Three of the values are shared by two fields
  // each, so for those it does not tell which field differs.
  for (const auto& [got, rgb] : fields)
    EXPECT_EQ(got, hex(rgb)) << std::hex << rgb;
}

}  // namespace
}  // namespace text_editor::view_test
