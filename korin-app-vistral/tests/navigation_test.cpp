// Moving around the workspace through the update: the sidebars and their widths file, the track
// and the screen shown, a lane's view with its peaks and auto-save, the left sidebar's sections,
// and the chord song written on every way out of the chord screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korin_acordes/cancion.hpp"
#include "korin_app/io.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/sys/diag.hpp"
#include "rag_sidebar/persistencia.hpp"
#include "test_platform.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsm = rag_sidebar::msg;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::TrackView;
using korin_test::TestPlatform;

// Applies one message on a detached handle. The tests below judge it by the returned model, the
// files on disk and the captured lines.
Model run(Model m, Msg message) {
  return korin_app_vistral::update::actualizar(std::move(m), std::move(message),
                                               Handle::Detached());
}

// Where the sidebar widths are expected under the test's own config folder. Both sidebars share
// this file, each under its own key.
fs::path widths_file(const TestPlatform& p) {
  return p.dir / "config" / "quarnell" / "korin" / "sidebar-anchos.conf";
}

TEST(Navigation, TheLeftDrawerStaysOpenOnTheActiveProject) {
  TestPlatform p;
  Model m = p.start();
  m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", m.editor.score));
  m.active_proyecto = 1;
  // The drawer is held open only by the pointer, and the last tooth is project 0 while project 1
  // is active. When the pointer leaves, tooth 1 has to open, not the remembered 0.
  m.sidebar_izq.hovering = true;
  m.sidebar_izq.open_tooth.reset();
  m.sidebar_izq.last_tooth = 0;

  m = run(std::move(m), Msg::SidebarLeft{rsm::Hover{false}});
  EXPECT_FALSE(m.sidebar_izq.hovering);
  EXPECT_EQ(m.sidebar_izq.open_tooth, std::optional<std::uint64_t>(1));
  EXPECT_EQ(m.sidebar_izq.last_tooth, std::optional<std::uint64_t>(1));
}

// Deltas carry a sign: 244 + 30 = 274 and 244 - 44 = 200. At a limit the width is clamped back to
// what it was, so nothing has changed and no file is written.
TEST(Navigation, AResizeWritesTheWidthOnlyWhenItChanges) {
  struct Row {
    const char* what;
    bool left;
    float start;
    float delta;
    std::optional<float> saved;  // read back under the sidebar's key; none: no file
  };
  const Row rows[] = {
      {"left, widened", true, 244.f, 30.f, 274.f},
      {"left, already at its largest", true, rag_sidebar::kMaxWidth, 40.f, std::nullopt},
      {"right, narrowed", false, 244.f, -44.f, 200.f},
      {"right, already at its smallest", false, rag_sidebar::kMinWidth, -10.f, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TestPlatform p;
    Model m = p.start();
    auto& sidebar = r.left ? m.sidebar_izq : m.sidebar_der;
    sidebar.width = r.start;
    const rag_sidebar::RagSidebarMsg resize = rsm::ResizeBy{r.delta};
    m = run(std::move(m), r.left ? Msg(Msg::SidebarLeft{resize}) : Msg(Msg::SidebarRight{resize}));

    EXPECT_EQ(fs::exists(widths_file(p)), r.saved.has_value());
    if (!r.saved) continue;
    rag_sidebar::RagSidebarState read;
    rag_sidebar::persistencia::restaurar(read, "korin", r.left ? "izq" : "der", p.env());
    EXPECT_EQ(read.width, *r.saved);
    // A fresh state restored under the other sidebar's key must keep its default width, as only
    // the resized one was saved.
    rag_sidebar::RagSidebarState other;
    const float before = other.width;
    rag_sidebar::persistencia::restaurar(other, "korin", r.left ? "der" : "izq", p.env());
    EXPECT_EQ(other.width, before) << "only the sidebar's own key";
  }
}

TEST(Navigation, TheRightSidebarsMessagesChangeItAlone) {
  TestPlatform p;
  Model m = p.start();
  // A copy from before the message, whose fields are compared one by one below.
  const auto left = m.sidebar_izq;
  ASSERT_FALSE(m.sidebar_der.options_open);
  m = run(std::move(m), Msg::SidebarRight{rsm::ToggleOptions{}});
  EXPECT_TRUE(m.sidebar_der.options_open);
  EXPECT_EQ(m.sidebar_izq.options_open, left.options_open);
  EXPECT_EQ(m.sidebar_izq.open_tooth, left.open_tooth);
  EXPECT_EQ(m.sidebar_izq.width, left.width);
}

TEST(Navigation, SelectingATrackShowsItsEditorWithNothingSelected) {
  TestPlatform p;
  Model m = p.start();
  // Track 1 is made a waveform track, so selecting it should lead to the waveform editor.
  m.editor.score.tracks[1].view = TrackView::Onda;
  m.editor.selected = korin_editor_core::NoteRef{0, 0};
  m.wave_selection = std::pair(1.f, 2.f);
  m.screen = 1;

  // Past the tracks: nothing changes.
  m = run(std::move(m), Msg::SelectTrack{2});
  EXPECT_EQ(m.screen, 1);
  EXPECT_EQ(m.editor.active_track, 0u);
  EXPECT_TRUE(m.editor.selected);
  EXPECT_TRUE(m.wave_selection);

  // A waveform track: the waveform editor on it, no note or wave selection.
  m = run(std::move(m), Msg::SelectTrack{1});
  EXPECT_EQ(m.screen, 2);
  EXPECT_EQ(korin_app_vistral::main_view::animation_key(m), 2'000'000u);
  EXPECT_EQ(m.editor.active_track, 1u);
  EXPECT_FALSE(m.editor.selected);
  EXPECT_FALSE(m.wave_selection);
}

TEST(Navigation, TheOverviewClearsTheWaveSelectionAndRefreshesThePeaks) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  m.editor.score.tracks[1].view = TrackView::Onda;
  // The overview rebuilds the map of peaks. Entry 7 has to vanish, and track 1, the one shown as a
  // waveform, gets a full set of 1600 values.
  m.onda_peaks[7] = {1.f};  // a stale entry past the tracks
  m.wave_selection = std::pair(0.f, 1.f);

  m = run(std::move(m), Msg::ShowOverview{});
  EXPECT_EQ(m.screen, 1);
  EXPECT_FALSE(m.wave_selection);
  ASSERT_EQ(m.onda_peaks.size(), 1u);
  EXPECT_EQ(m.onda_peaks.at(1).size(), 1600u);
}

TEST(Navigation, ALanesViewChangesWithoutAnUndoStepAndIsAutoSaved) {
  struct Row {
    const char* what;
    std::size_t track;
    bool wave;
    // Where the model's save path leads: nowhere, to a file that can be written, or below a plain
    // file that cannot act as a folder.
    enum { NoPath, Path, BadPath } save;
    std::optional<TrackView> view;  // of that track after; none: past the tracks
    bool peaks;                     // an entry for the index after
    bool zeros;                     // and it is 1600 zeros
  };
  const Row rows[] = {
      {"to a waveform, no save path", 0, true, Row::NoPath, TrackView::Onda, true, false},
      {"back to notes removes the peaks", 0, false, Row::NoPath, TrackView::Midi, false, false},
      {"saved where the score has a path", 1, true, Row::Path, TrackView::Onda, true, false},
      {"a failing save is one line", 1, true, Row::BadPath, TrackView::Onda, true, false},
      {"past the tracks, peaks of zeros", 5, true, Row::Path, std::nullopt, true, true},
      {"past the tracks, entry removed", 5, false, Row::NoPath, std::nullopt, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TestPlatform p;
    Model m = p.start();
    // One value is planted for the index, so that both a removal and a replacement by 1600 values
    // can be seen.
    m.onda_peaks[r.track] = {0.5f};
    const fs::path file = p.dir / "pieza.json";
    const fs::path blocked = p.dir / "archivo" / "pieza.json";
    // A plain file with the name that the blocked path needs for a folder, which makes the save
    // fail.
    korin_test::write_file(p.dir / "archivo", "no soy una carpeta");
    if (r.save == Row::Path) m.editor.save_path = file;
    if (r.save == Row::BadPath) m.editor.save_path = blocked;
    // Taken after the setup has written its own file, so any difference later comes from the
    // update.
    const auto tree_before = korin_test::tree(p.dir.path());
    const std::size_t undo_before = m.editor.undo_stack.size();

    // Capturing starts just before the update, so that its lines alone are collected.
    plat::sys::CapturedLines captured;
    m = run(std::move(m), Msg::TrackLaneWave{r.track, r.wave});
    const auto lines = captured.lines();

    if (r.view) {
      EXPECT_EQ(m.editor.score.tracks.at(r.track).view, *r.view);
    }
    // A lane's view is not an edit, so undo must not gain a step for it.
    EXPECT_EQ(m.editor.undo_stack.size(), undo_before);
    EXPECT_EQ(m.onda_peaks.contains(r.track), r.peaks);
    // Past the tracks there is no lane to compute peaks from, so switching to a waveform stores
    // 1600 zeros, and switching back removes the entry.
    if (r.peaks) {
      EXPECT_EQ(m.onda_peaks.at(r.track).size(), 1600u);
      if (r.zeros) {
        EXPECT_EQ(m.onda_peaks.at(r.track), std::vector<float>(1600, 0.f));
      }
    }
    switch (r.save) {
      case Row::NoPath:
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(korin_test::tree(p.dir.path()), tree_before) << "nothing written";
        break;
      case Row::Path: {
        EXPECT_TRUE(lines.empty());
        const auto saved = korin_app::io::load_score(file);
        ASSERT_TRUE(saved);
        // The file holds the score after the change, so the new view is part of what was saved.
        EXPECT_EQ(*saved, m.editor.score);
        break;
      }
      case Row::BadPath: {
        // The same write is repeated here to obtain the system's own error text, which varies by
        // platform and cannot be spelled out in the test.
        const auto failed = korin_app::io::write_score(m.editor.score, blocked);
        ASSERT_FALSE(failed);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].stream, plat::sys::Stream::Err);
        EXPECT_EQ(lines[0].text, "korin · auto-save error en " + blocked.string() + ": " +
                                     failed.error().message());
        // A failed auto-save goes to the error stream alone and puts no toast before the user.
        EXPECT_TRUE(m.toasts.empty());
        break;
      }
    }
  }
}

// After each message the other section is checked too, as the two flags must move independently.
TEST(Navigation, TwoToggleOfASectionRestoreIt) {
  TestPlatform p;
  Model m = p.start();
  ASSERT_TRUE(m.tracks_open);
  ASSERT_TRUE(m.versions_open);
  m = run(std::move(m), Msg::ToggleTracksSection{});
  EXPECT_FALSE(m.tracks_open);
  EXPECT_TRUE(m.versions_open);
  m = run(std::move(m), Msg::ToggleTracksSection{});
  EXPECT_TRUE(m.tracks_open);
  m = run(std::move(m), Msg::ToggleVersionsSection{});
  EXPECT_FALSE(m.versions_open);
  EXPECT_TRUE(m.tracks_open);
  m = run(std::move(m), Msg::ToggleVersionsSection{});
  EXPECT_TRUE(m.versions_open);
}

// The song is written when the chord screen is really left or the program quits from it. From the
// other screens nothing is written. Selecting track 9 is ignored, so the chord screen stays and
// there is nothing to save.
TEST(Navigation, EveryWayOutOfTheChordScreenWritesTheSong) {
  struct Row {
    const char* what;
    std::uint8_t from;
    Msg message;
    bool written;
  };
  const Row rows[] = {
      {"overview from the chord screen", 3, Msg::ShowOverview{}, true},
      {"a track from the chord screen", 3, Msg::SelectTrack{0}, true},
      {"home from the chord screen", 3, Msg::GoHome{}, true},
      {"quitting on the chord screen", 3, Msg::Quit{}, true},
      {"overview from the track editor", 2, Msg::ShowOverview{}, false},
      {"a track from the overview", 1, Msg::SelectTrack{0}, false},
      {"quitting elsewhere", 1, Msg::Quit{}, false},
      {"a track past the tracks leaves nothing", 3, Msg::SelectTrack{9}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TestPlatform p;
    Model m = p.start();
    m.screen = r.from;
    // A name unlike the default, so that reading the file back proves this song was written.
    m.acordes.cancion.nombre = "Mi canción";
    const fs::path song = m.proyectos_dir / korin_acordes::kArchivoCancion;
    m = run(std::move(m), r.message);
    ASSERT_EQ(fs::exists(song), r.written);
    // Without a file there is nothing to read back, so the case ends here.
    if (!r.written) continue;
    const auto read = korin_acordes::cargar_cancion(m.proyectos_dir);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nombre, "Mi canción");
  }
}

TEST(Navigation, HomeAlwaysReturnsToTheWizardsCards) {
  // Tries each step the wizard may have been left on. Going home puts it back to 0 and replaces
  // the status line, whatever either held before.
  for (const std::uint8_t step : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(step);
    TestPlatform p;
    Model m = p.start();
    m.screen = 2;
    m.inicio.step = step;
    m.status = "otra cosa";
    m = run(std::move(m), Msg::GoHome{});
    EXPECT_EQ(m.screen, 0);
    EXPECT_EQ(m.inicio.step, 0);
    EXPECT_EQ(m.status, "¿cómo empezamos?");
  }
}

TEST(Navigation, AFailedChordSaveIsOnTheStatusLineOnly) {
  TestPlatform p;
  Model m = p.start();
  m.proyectos_dir = p.dir / "ocupado";
  // The projects folder is replaced by a plain file, so the song cannot be written inside it.
  korin_test::write_file(m.proyectos_dir, "un archivo donde va la carpeta");
  m.screen = 3;
  m = run(std::move(m), Msg::ShowOverview{});
  // The failed save does not hold the user back: the overview is shown all the same.
  EXPECT_EQ(m.screen, 1);
  EXPECT_TRUE(m.status.starts_with("error guardando la canción de acordes: ")) << m.status;
  // Something must follow the prefix, as the line has to carry the reason. The reason's wording
  // depends on the system and is left open.
  EXPECT_GT(m.status.size(), std::string("error guardando la canción de acordes: ").size());
  EXPECT_TRUE(m.toasts.empty());
}

}  // namespace
