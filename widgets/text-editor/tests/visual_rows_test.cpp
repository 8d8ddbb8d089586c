// Caret moves by visual rows while soft wrap is on, clicks and drags on the row layout, and random
// layouts on which moves, points and window places agree.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "editor_rows.hpp"
#include "text_editor/view.hpp"
#include "text_editor_core/scan.hpp"

namespace text_editor::visual_rows_test {
namespace {

using namespace rows;
using std::chrono::milliseconds;

// 10 px columns in a 100 px box: 8 columns, the narrowest wrap there is.
const EditorMetrics kGrid{.line_height = 20.0f, .char_width = 10.0f};
const Viewport kBox{.ancho = 100.0f, .alto = 200.0f, .metricas = kGrid};

// Rows: 0 «x»; 1 «aaaa␣», 2 «bbbb␣», 3 «cccc» (line 1 from columns 0, 5, 10); 4 «␣␣yy».
constexpr std::string_view kThreeRows = "x⏎aaaa␣bbbb␣cccc⏎␣␣yy";

EditorState wrapped(std::string_view text, std::string_view cursors, EditorOptions options = {}) {
  EditorState s = state_of(text, cursors, std::move(options));
  s.set_ajuste(true);
  s.preparar_ajuste(kBox.ancho, kBox.metricas);
  return s;
}

struct MoveRow {
  const char* name;
  std::string text;
  std::string cursors;
  std::vector<KeyEvent> keys;
  std::string want;
  bool wrap = true;
  EditorOptions options = {};
};

void run(const std::vector<MoveRow>& table) {
  for (const MoveRow& row : table) {
    SCOPED_TRACE(row.name);
    EditorState s = row.wrap ? wrapped(row.text, row.cursors, row.options)
                             : state_of(row.text, row.cursors, row.options);
    for (const KeyEvent& key : row.keys)
      EXPECT_EQ(s.apply_key(key), KeyOutcome::Handled);
    EXPECT_EQ(show_cursors(s), row.want);
    EXPECT_EQ(s.revision, 0u);
  }
}

const KeyEvent kDown = named(NamedKey::ArrowDown);
const KeyEvent kUp = named(NamedKey::ArrowUp);

TEST(VisualRows, UpAndDownKeepTheColumnInsideTheRow) {
  run({
      {"down to the second row at the same visual column",
       std::string(kThreeRows),
       "1:2",
       {kDown},
       "1:7"},
      {"and to the third", std::string(kThreeRows), "1:2", {kDown, kDown}, "1:12"},
      {"with wrap off the same key moves by lines",
       std::string(kThreeRows),
       "1:2",
       {kDown},
       "2:2",
       false},
      {"Shift extends by rows",
       std::string(kThreeRows),
       "1:2",
       {named(NamedKey::ArrowDown, kShift)},
       "1:2→1:7"},
      {"Shift extends by lines with wrap off",
       std::string(kThreeRows),
       "1:2",
       {named(NamedKey::ArrowDown, kShift)},
       "1:2→2:2",
       false},
      {"Command alone moves by rows too",
       std::string(kThreeRows),
       "1:2",
       {named(NamedKey::ArrowDown, kCtrl)},
       "1:7"},
      {"up from a continuation row", std::string(kThreeRows), "1:7", {kUp}, "1:2"},
      {"a continued row stops before the space it broke at",
       std::string(kThreeRows),
       "1:4",
       {kDown},
       "1:9"},
      // Rows «aaaaaa␣», «bb␣», «cccccc»: column 5 of the first row is past the second's text.
      {"a short continued row holds the caret before its break",
       "aaaaaa␣bb␣cccccc",
       "0:5",
       {kDown},
       "0:9"},
      {"and the next row gets the column back", "aaaaaa␣bb␣cccccc", "0:5", {kDown, kDown}, "0:15"},
      {"a short row keeps the visual column for the next",
       "aaaa␣bbbb␣cccc⏎ab⏎aaaa␣bbbb",
       "0:8",
       {kDown, kDown, kDown},
       "2:3"},
      {"up from the first row goes to the start", std::string(kThreeRows), "0:1", {kUp}, "0:0"},
      {"down from the last row goes to the end", std::string(kThreeRows), "2:1", {kDown}, "2:4"},
      {"PageDown moves page_rows rows",
       std::string(kThreeRows),
       "1:1",
       {named(NamedKey::PageDown)},
       "1:11",
       true,
       {.page_rows = 2}},
      {"PageUp past the top stops on the first row",
       std::string(kThreeRows),
       "1:11",
       {named(NamedKey::PageUp)},
       "0:1",
       true,
       {.page_rows = 50}},
      {"every cursor moves", std::string(kThreeRows), "1:2 1:7 1:12", {kDown}, "1:7 1:12 2:2"},
      {"two cursors reaching the end become one",
       std::string(kThreeRows),
       "1:2 2:1 2:3",
       {kDown},
       "1:7 2:4"},
  });
}

TEST(VisualRows, HomeAndEndStayOnTheRow) {
  const std::string three(kThreeRows);
  const KeyEvent home = named(NamedKey::Home);
  const KeyEvent end = named(NamedKey::End);
  run({
      {"Home on a continuation row: its first column", three, "1:7", {home}, "1:5"},
      {"Home on a line's first row is smart home", three, "2:3", {home}, "2:2"},
      {"and again goes to column 0", three, "2:3", {home, home}, "2:0"},
      {"End on a continued row: before its break", three, "1:6", {end}, "1:9"},
      {"End on the first row, never the next row", three, "1:0", {end}, "1:4"},
      {"End on a line's last row: the line's end", three, "1:10", {end}, "1:14"},
      {"Shift+Home extends", three, "1:12", {named(NamedKey::Home, kShift)}, "1:12→1:10"},
      {"Command+End is still the document's end",
       three,
       "1:6",
       {named(NamedKey::End, kCtrl)},
       "2:4"},
      {"with wrap off Home is smart home of the line", three, "1:7", {home}, "1:0", false},
      {"two cursors on one row end as one", three, "1:1 1:3 1:12", {end}, "1:4 1:14"},
  });
}

TEST(VisualRows, DownFromTheLastDisplayedRowPastAClosedFold) {
  // Line 1's fold hides line 2; line 1 is the last displayed row.
  EditorState s = wrapped("aaaa␣bbbb␣cccc⏎x⏎␣y", "1:0");
  ASSERT_TRUE(s.alternar_pliegue(1));
  EXPECT_TRUE(s.mover_renglones(1, false));
  EXPECT_EQ(show_cursors(s), "2:2");  // the end of the text
}

TEST(VisualRows, PaddingRowsOfAFloorAreSteppedOver) {
  // Line 1 «ab» is padded to three rows; the caret must not stick on its padding.
  EditorState s = state_of("aaaa␣bbbb␣cccc⏎ab⏎cd", "1:1");
  s.pisos = {1, 3, 1};
  s.set_ajuste(true);
  s.preparar_ajuste(kBox.ancho, kBox.metricas);
  EXPECT_TRUE(s.mover_renglones(1, false));
  EXPECT_EQ(show_cursors(s), "2:1");
  EXPECT_TRUE(s.mover_renglones(-1, false));
  EXPECT_EQ(show_cursors(s), "1:1");
  EXPECT_TRUE(s.mover_renglones(-1, false));
  EXPECT_EQ(show_cursors(s), "0:11");  // the last row of line 0 at the same column
  EXPECT_TRUE(s.mover_renglones(2, false));
  EXPECT_EQ(show_cursors(s), "2:1");
}

TEST(VisualRows, NothingWithoutAMap) {
  EditorState s = state_of(kThreeRows, "1:2");
  s.set_ajuste(true);  // on, but the map was never built
  EXPECT_FALSE(s.mover_renglones(1, false));
  EXPECT_FALSE(s.borde_de_renglon(true, false));
  EXPECT_EQ(show_cursors(s), "1:2");
  EXPECT_EQ(s.apply_key(kDown), KeyOutcome::Handled);
  EXPECT_EQ(show_cursors(s), "2:2");  // the key falls back to lines
}

// Lines 0 to 2 fold under line 0's header; line 3 wraps into rows from columns 0, 5 and 10,
// displayed as rows 1, 2 and 3.
constexpr std::string_view kFoldedAndWrapped = "a⏎␣b⏎␣c⏎aaaa␣bbbb␣cccc";

float at_col(std::uint64_t col) {
  return 10.0f + 10.0f * static_cast<float>(col) + 1.0f;
}
float at_row(std::uint64_t row) {
  return 7.0f + 20.0f * static_cast<float>(row) + 1.0f;
}

TEST(Clicks, OnWrappedRowsPastAClosedFold) {
  EditorState s = state_of(kFoldedAndWrapped, "0:0");
  ASSERT_TRUE(s.alternar_pliegue(0));
  s.set_ajuste(true);  // the click builds the map for the box
  const ClickTime t0{};

  s.click_en_at(kBox, at_col(2), at_row(2), t0);
  EXPECT_NE(s.mapa_ajuste, nullptr);
  EXPECT_EQ(show_cursors(s), "3:7");
  EXPECT_EQ(s.click_count, 1u);

  s.arrastrar_a(kBox, at_col(1), at_row(3));
  EXPECT_EQ(show_cursors(s), "3:7→3:11");

  // A second click there soon after selects the word; a click right of a row's end lands on
  // the next row's first column.
  s.click_en_at(kBox, at_col(2), at_row(2), t0 + milliseconds(100));
  EXPECT_EQ(show_cursors(s), "3:5→3:9");
  s.click_en_at(kBox, at_col(7), at_row(1), t0 + milliseconds(1000));
  EXPECT_EQ(show_cursors(s), "3:5");

  // A drag past the text's end and below the last row stops at the end.
  s.arrastrar_a(kBox, 5000.0f, 5000.0f);
  EXPECT_EQ(show_cursors(s), "3:5→3:14");
  EXPECT_TRUE(s.follow_caret);

  // Scrolled one row down, the top of the box is row 1.
  Viewport scrolled = kBox;
  scrolled.desplazamiento.fila = 1;
  s.click_en_at(scrolled, at_col(0), at_row(0), t0 + milliseconds(5000));
  EXPECT_EQ(show_cursors(s), "3:0");
  s.click_en(kBox, at_col(0), at_row(0));  // the system clock: long after t0
  EXPECT_EQ(show_cursors(s), "0:0");
  EXPECT_EQ(s.click_count, 1u);
}

// Random texts with every kind of break, wrap widths, floors and closed folds.
TEST(VisualRows, RandomLayoutsAgree) {
  std::mt19937 rng(89);
  const std::vector<std::string> pieces = {"a",      "bb",   " ",     "ñ",      "\t",     "\n",
                                           "\r",     "\r\n", "\x0B",  "\x0C",   "\u0085", "\u2028",
                                           "\u2029", "  ",   "wordy", "\u3000", "\n  "};
  const auto pick = [&](std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
  };
  for (int round = 0; round < 300; ++round) {
    EditorState s;
    std::string text;
    for (std::uint64_t i = pick(60); i > 0; --i)
      text += pieces[pick(pieces.size())];
    s.set_text(text);
    const bool floored = pick(3) == 0;
    if (floored) {
      for (std::uint64_t i = 0; i < s.line_count(); ++i)
        s.pisos.push_back(pick(4));
    }
    const EditorMetrics m{.line_height = 20.0f, .char_width = 7.5f};
    const Viewport box{.ancho = 20.0f + m.char_width * static_cast<float>(8 + pick(8)),
                       .alto = 20.0f * static_cast<float>(1 + pick(6)),
                       .metricas = m};
    s.set_ajuste(pick(5) != 0);
    s.preparar_ajuste(box.ancho, m);
    for (const Plegable& p : s.plegables())
      if (pick(2)) s.alternar_pliegue(p.inicio);
    SCOPED_TRACE(korin_test::marked(text));
    const Disposicion d = s.disposicion(m);
    const Buffer& b = s.buffer;

    // Every visual move from every visible position lands inside the text once clamped; a step of
    // one row reaches the neighbouring row that holds text, when there is one.
    for (std::uint64_t line = 0; line < s.line_count(); ++line) {
      if (d.esta_oculta(line)) continue;
      for (std::uint64_t col = 0; col <= b.line_len_chars(line); ++col) {
        const std::uint64_t row = d.fila_de_pos(line, col);
        for (const std::int64_t step : {-1, 1, -3, 5}) {
          Cursor c{.head = {line, col}, .goal_col = col};
          state::mover_un_renglon(d, b, c, step, pick(2) == 0);
          const Pos at = text_editor_core::scan::clamp(b, c.head);
          ASSERT_LT(at.line, s.line_count());
          // The neighbouring row with text, past a floor's padding rows.
          std::optional<std::uint64_t> next;
          for (std::uint64_t r = row; step < 0 ? r > 0 : r + 1 < d.filas();) {
            r = step < 0 ? r - 1 : r + 1;
            if (d.linea_de_fila(r).desde_col != kFilaRelleno) {
              next = r;
              break;
            }
          }
          if ((step == 1 || step == -1) && next) {
            EXPECT_EQ(d.fila_de_pos(at.line, at.col), *next)
                << line << ":" << col << " by " << step;
          }
        }
        // Home and End stay on the row, except smart home on a line's first row, which may go
        // past leading whitespace that wraps.
        for (const bool home : {true, false}) {
          Cursor c{.head = {line, col}, .goal_col = col};
          state::borde_de_un_renglon(d, b, c, home, false);
          const Pos at = text_editor_core::scan::clamp(b, c.head);
          ASSERT_EQ(at.line, line);
          if (!home || d.linea_de_fila(row).desde_col > 0) {
            EXPECT_EQ(d.fila_de_pos(at.line, at.col), row)
                << line << ":" << col << " home " << home;
          }
        }
      }
    }

    // The caret's place in a window, turned back into a point, is the caret again.
    const std::uint64_t first = pick(d.filas());
    const Viewport scrolled{.desplazamiento = {.fila = first}, .alto = box.alto, .metricas = m};
    const VisibleRows shown = scrolled.rango_visible(d);
    const Ventana w{.disposicion = d, .primera = shown.first, .filas = shown.end - shown.first};
    for (std::uint64_t line = 0; line < s.line_count(); ++line) {
      for (std::uint64_t col = 0; col <= b.line_len_chars(line); ++col) {
        const auto place = w.ubicar(line, col);
        if (!place) continue;
        const Pos back = s.pos_en(scrolled, 10.0f + m.char_width * static_cast<float>(place->col),
                                  7.0f + 20.0f * static_cast<float>(place->row) + 10.0f);
        EXPECT_EQ(back, (Pos{line, col})) << "row " << place->row << " col " << place->col;
      }
    }

    // Row slices: a whole-line row hands back the caller's list; the rows of a line, together,
    // cover its text exactly, in bytes and in columns.
    for (std::uint64_t line = 0; line < s.line_count(); ++line) {
      if (d.esta_oculta(line)) continue;
      const std::string full = b.line(line);
      const std::string_view bare = geometria::texto_de_fila(full, {.linea = line});
      const std::vector<ColorRun> runs = {{.start = 0, .end = full.size() + 3}};
      const std::vector<Span> spans = {{.start = 0, .end = b.line_len_chars(line) + 3}};
      std::uint64_t bytes = 0, columns = 0;
      for (std::uint64_t row = d.fila_de_linea(line); row < d.filas(); ++row) {
        const FilaVisual f = d.linea_de_fila(row);
        if (f.linea != line) break;
        const RowItems<ColorRun> cut = view::runs_de_fila(runs, full, f);
        const RowItems<Span> cut_spans = view::spans_de_fila(spans, f);
        const bool whole = f.desde_col == 0 && !f.hasta_col;
        EXPECT_EQ(cut.borrowed(), whole);
        EXPECT_EQ(cut_spans.borrowed(), whole);
        if (whole) {
          EXPECT_EQ(cut.items().data(), runs.data());
          EXPECT_EQ(cut_spans.items().data(), spans.data());
          continue;
        }
        const std::string_view shown_text = geometria::texto_de_fila(full, f);
        for (const ColorRun& r : cut) {
          EXPECT_EQ(r.start, 0u);
          EXPECT_EQ(r.end, shown_text.size());
          bytes += r.end - r.start;
        }
        for (const Span& sp : cut_spans)
          columns += sp.end - sp.start;
      }
      if (!(d.linea_de_fila(d.fila_de_linea(line)) == FilaVisual{.linea = line})) {
        EXPECT_EQ(bytes, bare.size()) << "line " << line;
        EXPECT_EQ(columns, b.line_len_chars(line) + 3) << "line " << line;
      }
    }
  }
}

}  // namespace
}  // namespace text_editor::visual_rows_test
