// The main window's tree: the animation key, the rows on each screen, the menubar's titles, the
// recent projects handed to home, and the window size the menus estimate.
#include "korin_app_vistral/main_view.hpp"

#include <gtest/gtest.h>

#include "korin_app_vistral/menus.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::Recording;
namespace main_view = korin_app_vistral::main_view;
namespace menus = korin_app_vistral::menus;
using korin_core::TrackView;
using korin_test::TestPlatform;
using korin_test::Window;

// The demo's tracks are notes; this makes track 1 a waveform track.
void wave_second_track(Model& m) {
  // A fatal failure here returns from this helper only, not from the test that called it.
  ASSERT_GE(m.editor.score.tracks.size(), 2u);
  m.editor.score.tracks[1].view = TrackView::Onda;
}

TEST(AnimationKey, ABasePerScreenPlusTheActiveProject) {
  struct Row {
    const char* what;
    std::uint8_t screen;
    std::size_t active_track;
    std::size_t project;
    bool recording;
    std::uint64_t key;
  };
  // The key is a base in millions plus the project index, so project 2 on home gives 5'000'000 +
  // 2. Screen 2 has two bases, chosen by the active track's view, and an index past the last track
  // falls back to the note one. While recording the base is dropped and only the index remains, so
  // switching screens then leaves the key unchanged.
  const Row rows[] = {
      {"home", 0, 0, 0, false, 5'000'000},
      {"overview", 1, 0, 0, false, 1'000'000},
      {"track editor on a waveform track", 2, 1, 0, false, 2'000'000},
      {"track editor on a note track", 2, 0, 0, false, 3'000'000},
      {"track editor with the active index out of range", 2, 7, 0, false, 3'000'000},
      {"chord screen", 3, 0, 0, false, 4'000'000},
      {"project 2 on home", 0, 0, 2, false, 5'000'002},
      {"project 1 on the overview", 1, 0, 1, false, 1'000'001},
      {"recording on home: the project alone", 0, 0, 2, true, 2},
      {"recording on the overview", 1, 0, 1, true, 1},
      {"recording on a waveform track", 2, 1, 3, true, 3},
      {"recording on the chord screen", 3, 0, 0, true, 0},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh model for each row, so that no recording or screen carries over from the row before.
    Model m = p.start();
    wave_second_track(m);
    m.screen = r.screen;
    m.editor.active_track = r.active_track;
    m.active_proyecto = r.project;
    // The presence of a recording is what matters; its contents stay at their defaults.
    if (r.recording) m.recording = Recording{};
    EXPECT_EQ(main_view::animation_key(m), r.key);
  }
}

TEST(MainView, HomeHasTheMenubarAndTheContentTheOtherScreensTheToolbarBetween) {
  TestPlatform p;
  for (std::uint8_t screen : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    SCOPED_TRACE(static_cast<int>(screen));
    Model m = p.start();
    m.screen = screen;
    Window w(m);
    const std::vector<std::size_t> rows = w.rows();
    ASSERT_EQ(rows.size(), screen == 0 ? 2u : 3u);
    ASSERT_TRUE(w.content());
    EXPECT_EQ(rows.back(), *w.content());

    // The menubar row on top, 30 high; the content below the others, down to the window's foot.
    const auto bar = w.main().rect(rows.front());
    EXPECT_EQ(bar.y, 0.f);
    EXPECT_EQ(bar.h, 30.f);
    EXPECT_EQ(bar.w, 1200.f);
    const auto content = w.content_rect();
    // The row just above the content is the menubar on home and the toolbar elsewhere, so one
    // check covers both layouts: no gap and no overlap.
    const auto above = w.main().rect(rows[rows.size() - 2]);
    EXPECT_EQ(content.y, above.y + above.h);
    // On home the content starts right under the 30 pixel menubar. On the other screens it must
    // start below 50, which means a toolbar more than 20 high.
    EXPECT_GT(content.y, screen == 0 ? 29.f : 30.f + 20.f);
    EXPECT_EQ(content.y + content.h, 640.f);
    EXPECT_EQ(content.w, 1200.f);

    // The stub bodies are a panel; the root is the window's background, and so are the
    // overview's and the chord screen's bodies and the track editor's canvas; the home screen's
    // body leaves it showing around its panel.
    EXPECT_EQ(w.main().node(0).fill, m.theme.bg_app);
    // Home's body must have no fill of its own, whereas the overview and the chord screen paint
    // the background colour themselves.
    if (screen == 0) {
      EXPECT_EQ(w.main().node(*w.content()).fill, std::nullopt);
    } else if (screen == 1 || screen == 3) {
      EXPECT_EQ(w.main().node(*w.content()).fill, m.theme.bg_app);
    } else if (screen != 2) {
      EXPECT_EQ(w.main().node(*w.content()).fill, m.theme.bg_panel);
    }
  }
}

TEST(MainView, TheFiveMenuTitlesLieInTheTopThirtyPixelsInOrder) {
  TestPlatform p;
  for (std::uint8_t screen : {std::uint8_t{0}, std::uint8_t{2}}) {
    Model m = p.start();
    m.screen = screen;
    Window w(m);
    // Starts below zero so that a first title at x = 0 still passes the strict left-to-right
    // comparison.
    float last_x = -1.f;
    for (const char* title : {"Archivo", "Editar", "Reproducción", "Ver", "Ayuda"}) {
      SCOPED_TRACE(title);
      const std::optional<std::size_t> n = w.main().find_text(title);
      ASSERT_TRUE(n);
      const auto r = w.main().rect(*n);
      EXPECT_GE(r.y, 0.f);
      EXPECT_LE(r.y + r.h, 30.f);
      EXPECT_GT(r.x, last_x);
      last_x = r.x;
    }
  }
}

TEST(MainView, AClickOnATitleOpensItsMenu) {
  TestPlatform p;
  Model m = p.start();
  Window w(m);
  using korin_app_vistral::msg::Msg;
  // The text node found is not necessarily the one that takes clicks, so the search goes to the
  // clickable node around it.
  const std::optional<std::size_t> title = w.main().clickable_around(*w.main().find_text("Ver"));
  ASSERT_TRUE(title);
  const std::optional<Msg> innermost = w.main().click<Msg>(*title);
  ASSERT_TRUE(innermost);
  // The message carries the zero-based position of the menu: "Ver" is the fourth title, so 3.
  EXPECT_EQ(*innermost, Msg(Msg::MenuOpen{3}));
}

TEST(MainView, HomeIsHandedTheLastFourProjectsNewestFirst) {
  TestPlatform p;
  Model m = p.start();
  // Each entry pairs a project's index in the model with its name. With fewer than four projects
  // the list is simply shorter.
  EXPECT_EQ(main_view::recent_projects(m),
            (korin_app_vistral::inicio::Recent{{0, "demo built-in"}}));
  for (const char* name : {"uno", "dos", "tres", "cuatro"})
    m.proyectos.push_back(korin_proyecto::Proyecto::nuevo(name, m.editor.score));
  // Five projects exist by now, so the built-in one at index 0 drops off. The indices count down
  // from 4 because they refer to positions in the model, not in this list.
  EXPECT_EQ(
      main_view::recent_projects(m),
      (korin_app_vistral::inicio::Recent{{4, "cuatro"}, {3, "tres"}, {2, "dos"}, {1, "uno"}}));
}

TEST(MainView, TheContentEntersFrom24PixelsBelowIn320MillisecondsEasingOut) {
  // The key passes through unchanged; this one is what the overview has with project 2.
  const vistral_compositor::AnimSpec a = main_view::entry_animation(1'000'002);
  EXPECT_TRUE(a.enter);
  EXPECT_EQ(a.key, 1'000'002u);
  EXPECT_EQ(a.duration, std::chrono::nanoseconds(320'000'000));
  ASSERT_TRUE(a.enter_from);
  EXPECT_EQ(*a.enter_from, plat::vector::Affine::translate(0.0, 24.0));
  // Curves are functions and are compared by value, here at the midpoint only.
  EXPECT_EQ(a.curve(0.5f), vistral_theme::motion::ease_out_cubic(0.5f));
}

TEST(WindowEstimate, TheCanvasPlusTheFramePlusTheDrawersThatTakeRoom) {
  struct Row {
    const char* what;
    std::optional<std::pair<float, float>> canvas;
    std::uint8_t left_space, left_hide;
    std::uint8_t right_space, right_hide;
    bool right_open;
    menus::WindowSize size;
  };
  // The rows differ by fixed amounts. The frame adds 92 by 68, so a canvas of 800 by 500 gives 892
  // by 568 with no drawers counted. Each drawer that takes room adds 244 to the width: 1136 with
  // the left one, 1380 with both. A drawer counts only with space mode 1 and hide mode 0, and the
  // right one must also be open. Without a canvas size the estimate is 1200 by 640.
  const Row rows[] = {
      {"no canvas pressed yet", std::nullopt, 1, 0, 1, 0, true, {1200.f, 640.f}},
      {"the left drawer counts even closed, the closed right one not",
       std::pair(800.f, 500.f),
       1,
       0,
       1,
       0,
       false,
       {1136.f, 568.f}},
      {"the open right drawer counts", std::pair(800.f, 500.f), 1, 0, 1, 0, true, {1380.f, 568.f}},
      {"floating drawers take no room", std::pair(800.f, 500.f), 0, 0, 0, 0, true, {892.f, 568.f}},
      {"auto-hiding drawers take no room",
       std::pair(800.f, 500.f),
       1,
       1,
       1,
       1,
       true,
       {892.f, 568.f}},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Model m = p.start();
    m.canvas_size = r.canvas;
    m.sidebar_izq.space_mode = r.left_space;
    m.sidebar_izq.hide_mode = r.left_hide;
    m.sidebar_der.space_mode = r.right_space;
    m.sidebar_der.hide_mode = r.right_hide;
    // Any tooth makes the drawer open, number 0 included; only an absent value means closed.
    m.sidebar_der.open_tooth = r.right_open ? std::optional<std::uint64_t>(0) : std::nullopt;
    EXPECT_EQ(menus::estimated_window_size(m), r.size);
  }
}

TEST(AppMenu, FiveMenusWithTheirCommandsShortcutsAndSeparators) {
  const app_bus::menu::AppMenu menu = menus::app_menu();
  // Fatal, because the row checks below index menus 0 to 4 directly.
  ASSERT_EQ(menu.menus.size(), 5u);
  std::vector<std::string> titles;
  for (const auto& m : menu.menus)
    titles.push_back(m.title);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Archivo", "Editar", "Reproducción", "Ver", "Ayuda"}));

  // Each menu as "label|command|shortcut|separator" rows.
  const auto rows = [&](std::size_t i) {
    // A missing shortcut is written as "-", and an item with no separator before it ends in an
    // empty field, hence the trailing bar in "Guardar|file.save|S|".
    std::vector<std::string> out;
    for (const auto& item : menu.menus[i].items) {
      EXPECT_TRUE(item.enabled);
      EXPECT_FALSE(item.icon);
      out.push_back(item.label + "|" + item.command + "|" + item.shortcut.value_or("-") + "|" +
                    (item.separator_before ? "sep" : ""));
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(rows(0), (V{"Guardar|file.save|S|", "Exportar MIDI…|file.export_midi|Ctrl+E|",
                        "Exportar WAV…|file.export_wav|Ctrl+R|", "Salir|file.quit|Esc|sep"}));
  EXPECT_EQ(
      rows(1),
      (V{"Deshacer|edit.undo|Ctrl+Z|", "Rehacer|edit.redo|Ctrl+Y|", "Copiar|edit.copy|Ctrl+C|sep",
         "Cortar|edit.cut|Ctrl+X|", "Pegar|edit.paste|Ctrl+V|", "Duplicar|edit.duplicate|Ctrl+D|",
         "Borrar selección|edit.delete|Del|sep", "Pista nueva|edit.new_track|N|",
         "Ciclar pista|edit.cycle_track|Tab|", "Borrar pista activa|edit.delete_track|-|"}));
  EXPECT_EQ(rows(2),
            (V{"Tocar / Detener|play.toggle|Space|", "Tocar con count-in|play.countin|Ctrl+Space|",
               "Metrónomo|play.metronome|M|sep", "Loop|play.loop|L|"}));
  EXPECT_EQ(rows(3), (V{"Ciclar snap|view.snap|Q|", "Snap a tonalidad|view.snap_key|Alt+K|",
                        "Acordes y ritmos|view.acordes|-|sep"}));
  EXPECT_EQ(rows(4), (V{"Acerca de|help.about|-|"}));
}

TEST(AppMenu, TheSpecCarriesTheOpenMenuTheEstimateAndTheMessages) {
  TestPlatform p;
  Model m = p.start();
  m.menu_open = 2;
  // With a freshly started model this gives 800 + 92 + 244 = 1136: the left drawer takes room and
  // the right one is closed.
  m.canvas_size = std::pair(800.f, 500.f);
  const app_bus::menu::AppMenu menu = menus::app_menu();
  const menubar::MenuBarSpec spec = menus::menubar_spec(menu, m);
  using korin_app_vistral::msg::Msg;
  EXPECT_EQ(spec.open, std::optional<std::size_t>(2));
  // Compares addresses: the spec refers to the caller's menu and does not copy it, so the menu has
  // to outlive the spec.
  EXPECT_EQ(&spec.menu, &menu);
  EXPECT_EQ(spec.window_w, 1136.f);
  EXPECT_EQ(spec.window_h, 568.f);
  EXPECT_EQ(spec.height, 30.f);
  EXPECT_EQ(spec.on_open(std::optional<std::size_t>(1)).take<Msg>(), Msg(Msg::MenuOpen{1}));
  // An absent index is passed on as it is, and is how the menubar asks for the open menu to be
  // closed.
  EXPECT_EQ(spec.on_open(std::nullopt).take<Msg>(), Msg(Msg::MenuOpen{std::nullopt}));
  EXPECT_EQ(spec.on_command("file.save").take<Msg>(), Msg(Msg::MenuCommand{"file.save"}));
}

}  // namespace
