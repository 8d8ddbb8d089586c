// The editor state's closed folds, sticky lines, diagnostics, replacing and the cached wrap map.
#include <gtest/gtest.h>

#include "editor_rows.hpp"

namespace text_editor::folds_test {
namespace {

using namespace rows;

// «fn⏎␣␣if⏎␣␣␣␣x⏎␣␣␣␣y⏎end»: folds (0, 3) and (1, 3).
constexpr std::string_view kNested = "fn⏎␣␣if⏎␣␣␣␣x⏎␣␣␣␣y⏎end";

TEST(Folds, ToggleClosesOpensAndRescuesTheCaret) {
  EditorState s = state_of(kNested, "2:3");
  EXPECT_FALSE(s.alternar_pliegue(4));  // «end» starts no fold
  EXPECT_TRUE(s.plegados.empty());

  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(s.esta_plegado(1));
  EXPECT_EQ(show_cursors(s), "1:0");  // the caret was inside: to the header, column 0
  EXPECT_EQ(s.tramos_plegados(), (std::vector<TramoPlegado>{{2, 3}}));

  EXPECT_TRUE(s.alternar_pliegue(0));
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(show_cursors(s), "0:0");

  EXPECT_TRUE(s.alternar_pliegue(1));  // opens again
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{0}));
  EXPECT_FALSE(s.esta_plegado(99));
}

TEST(Folds, RescueStepsOffGuardLines) {
  EditorState s = state_of(kNested, "3:0");
  s.set_guard_lines({1});
  EXPECT_TRUE(s.alternar_pliegue(1));
  EXPECT_EQ(show_cursors(s), "2:0");  // the header is a guard line: the nearest free line below
}

TEST(Folds, CloseAllTakesOnlyTheOutermost) {
  EditorState s = state_of("a⏎␣b⏎␣␣c⏎d⏎␣e", "0:0");
  s.plegados = {1};
  s.plegar_todo();
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{0, 3}));
  EXPECT_EQ(s.tramos_plegados(), (std::vector<TramoPlegado>{{1, 2}, {4, 4}}));
}

TEST(Folds, RevealOpensEveryFoldHidingTheLine) {
  EditorState s = state_of("a⏎␣b⏎␣␣c⏎d⏎␣e", "0:0");
  s.plegados = {0, 1, 3};
  s.revelar(2);
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{3}));
  s.revelar(3);  // a header is not hidden by its own fold
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{3}));
  s.cursor.set_caret(s.buffer, 4, 0);
  s.revelar_caret();
  EXPECT_TRUE(s.plegados.empty());
}

TEST(Folds, ExtentsFollowTheTextAndSetTextKeepsThem) {
  EditorState s = state_of(kNested, "0:0");
  s.alternar_pliegue(1);
  s.set_diagnostics({{.message = "unused", .detail = "x is never read"}});
  s.set_text("fn\n  if\n    x\nend");
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(s.tramos_plegados(), (std::vector<TramoPlegado>{{2, 2}}));
  EXPECT_EQ(s.diagnostics.size(), 1u);
  s.set_text("a\nb");  // line 1 starts no fold now: it hides nothing but stays closed
  EXPECT_EQ(s.plegados, (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(s.tramos_plegados().empty());
  EXPECT_EQ(s.disposicion({}).filas(), 2u);
}

TEST(Folds, QuestionsOnTheBuffer) {
  const EditorState s = state_of(kNested, "0:0");
  EXPECT_EQ(s.plegables(), (std::vector<Plegable>{{0, 3}, {1, 3}}));
  EXPECT_EQ(s.plegable_en_linea(1), (Plegable{1, 3}));
  EXPECT_EQ(s.plegable_en_linea(99), std::nullopt);
  EXPECT_TRUE(s.hay_plegable_en(0));
  EXPECT_FALSE(s.hay_plegable_en(2));
}

TEST(StickyLines, InnermostHeadersKept) {
  const EditorState s = state_of("a⏎␣b⏎␣␣c⏎␣␣␣d", "0:0");
  EXPECT_EQ(s.lineas_pegajosas(3, 1), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(s.lineas_pegajosas(3, 2), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(s.lineas_pegajosas(3, 9), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_TRUE(s.lineas_pegajosas(3, 0).empty());
}

TEST(Replacing, OneUndoStepEachAndRevisions) {
  EditorState s = state_of("ab␣ab␣ab", "0:0");
  EXPECT_EQ(s.reemplazar_todo({.needle = ""}, "x"), 0u);
  EXPECT_FALSE(s.reemplazar_siguiente({.needle = ""}, "x"));
  EXPECT_EQ(s.revision, 0u);

  EXPECT_EQ(s.reemplazar_todo({.needle = "AB", .case_sensitive = false}, "x"), 3u);
  EXPECT_EQ(s.text(), "x x x");
  EXPECT_EQ(s.revision, 1u);
  EXPECT_EQ(s.pending_edits.size(), 1u);
  EXPECT_EQ(s.apply_key(chr("z", kCtrl)), KeyOutcome::Changed);
  EXPECT_EQ(s.text(), "ab ab ab");  // all three back in one step

  s.cursor.set_caret(s.buffer, 0, 1);
  EXPECT_TRUE(s.reemplazar_siguiente({.needle = "ab"}, "y"));
  EXPECT_EQ(s.text(), "ab y ab");
  EXPECT_FALSE(s.reemplazar_siguiente({.needle = "zz"}, "y"));
}

TEST(WrapCache, RebuiltOnlyWhenItsKeyChanges) {
  EditorState s = state_of("aaaa␣bbbb␣cccc⏎x", "0:0");
  const EditorMetrics m{.char_width = 10.0f};
  s.preparar_ajuste(100.0f, m);
  EXPECT_EQ(s.mapa_ajuste, nullptr);  // wrap is off and there are no floors

  s.set_ajuste(true);
  s.scroll_x = 30.0f;
  s.preparar_ajuste(100.0f, m);  // 8 columns
  ASSERT_NE(s.mapa_ajuste, nullptr);
  EXPECT_EQ(s.scroll_x, 0.0f);
  EXPECT_EQ(s.mapa_ajuste->inicio_fila, (std::vector<std::uint32_t>{0, 5, 10, 0}));
  const auto first = s.mapa_ajuste;
  s.preparar_ajuste(100.0f, m);
  EXPECT_EQ(s.mapa_ajuste, first);  // same key: the same shared map
  EXPECT_EQ(s.disposicion(m).ajuste, first);
  s.preparar_ajuste(10.0f, m);      // too narrow: the map stays
  EXPECT_EQ(s.mapa_ajuste, first);

  s.pisos = {1, 3};
  s.preparar_ajuste(100.0f, m);
  ASSERT_NE(s.mapa_ajuste, first);
  EXPECT_EQ(s.disposicion(m).filas(), 6u);

  EXPECT_FALSE(s.alternar_ajuste());  // off: the floors alone shape the map
  EXPECT_EQ(s.mapa_ajuste, nullptr);
  s.preparar_ajuste(0.0f, m);
  ASSERT_NE(s.mapa_ajuste, nullptr);
  EXPECT_EQ(s.disposicion(m).filas(), 4u);
  s.pisos.clear();
  s.preparar_ajuste(0.0f, m);
  EXPECT_EQ(s.mapa_ajuste, nullptr);
  EXPECT_EQ(s.disposicion({.line_height = 0.0f}).alto_fila, 0.1f);
}

}  // namespace
}  // namespace text_editor::folds_test
