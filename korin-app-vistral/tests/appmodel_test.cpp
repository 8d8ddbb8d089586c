// The start-up sequence over a fake platform: what the model holds, what it printed, and that it
// created nothing but its own projects folder.
#include "korin_app_vistral/appmodel.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/sys/diag.hpp"
#include "rag_sidebar/persistencia.hpp"
#include "test_platform.hpp"

namespace {

namespace fs = std::filesystem;
using korin_app_vistral::appmodel::Model;
using korin_test::TestPlatform;

// The demo's 2 tracks and 8.0 beats are spelled out in this line and checked again on the model
// itself below, so a change to the built-in demo has to be made in both places.
constexpr std::string_view kLoaded = "korin · cargado demo built-in (2 pistas, 8.0 beats)";
constexpr std::string_view kDevice = "Space = play · device 48000 Hz / 2 ch";
constexpr std::string_view kNoAudio = "sin audio: no hay dispositivo de audio de salida";

std::size_t note_count(const korin_core::Score& s) {
  std::size_t n = 0;
  for (const auto& t : s.tracks)
    n += t.notes.size();
  return n;
}

// One start-up scenario. The cases fill it with designated initializers, which C++ accepts only in
// declaration order, so a new field has to be placed with that in mind. Fields a case leaves out
// keep the defaults: an output device, an empty prepare that can still be called, and a left
// sidebar 244 wide.
struct StartCase {
  std::string name;
  bool output_device = true;
  // Changes to the environment or the folders before the start, given the platform.
  std::function<void(TestPlatform&)> prepare = [](TestPlatform&) {};
  std::vector<std::string> lines;
  std::string status;
  // A function rather than a path, because the temporary folder is known only once the case's
  // platform exists.
  std::function<fs::path(const TestPlatform&)> projects;
  float left_width = 244.f;
};

std::vector<StartCase> start_cases() {
  const auto data_projects = [](const TestPlatform& p) {
    return p.dir / "data" / "korin" / "korin-proyectos";
  };
  // The second printed line is the status text behind a "korin · " prefix, so both expectations
  // are built from the same constant.
  const std::vector<std::string> usual{std::string(kLoaded), fmt::format("korin · {}", kDevice)};
  return {
      {.name = "demo on the default output",
       .lines = usual,
       .status = std::string(kDevice),
       .projects = data_projects},
      {.name = "no output device",
       .output_device = false,
       .lines = {std::string(kLoaded), fmt::format("korin · {}", kNoAudio)},
       .status = std::string(kNoAudio),
       .projects = data_projects},
      {.name = "saved left width",
       .prepare =
           [](TestPlatform& p) {
             // Saved through the platform's own environment, so that the start-up, given that same
             // environment, finds the width.
             rag_sidebar::persistencia::guardar_ancho("korin", "izq", 300.f, p.env());
           },
       .lines = usual,
       .status = std::string(kDevice),
       .projects = data_projects,
       .left_width = 300.f},
      {.name = "KORIN_PROJ_DIR names the projects folder",
       .prepare = [](TestPlatform& p) { p.vars["KORIN_PROJ_DIR"] = (p.dir / "mis").string(); },
       .lines = usual,
       .status = std::string(kDevice),
       .projects = [](const TestPlatform& p) { return p.dir / "mis"; }},
      {.name = "relative XDG_DATA_HOME falls back to HOME",
       .prepare = [](TestPlatform& p) { p.vars["XDG_DATA_HOME"] = "rel/data"; },
       .lines = usual,
       .status = std::string(kDevice),
       .projects =
           [](const TestPlatform& p) {
             // A relative XDG_DATA_HOME is ignored as if it were unset, and the default below HOME
             // takes its place.
             return p.dir / "home" / ".local" / "share" / "korin" / "korin-proyectos";
           }},
      {.name = "neither HOME nor an absolute XDG_DATA_HOME",
       .prepare =
           [](TestPlatform& p) {
             // Both variables have to go: with either one usable the projects folder would land
             // below it instead of in tmp. The tmp path also has no "korin" level.
             p.vars.erase("HOME");
             p.vars.erase("XDG_DATA_HOME");
           },
       .lines = usual,
       .status = std::string(kDevice),
       .projects = [](const TestPlatform& p) { return p.dir / "tmp" / "korin-proyectos"; }},
  };
}

TEST(StartUp, BuildsTheStateFromItsSourcesAndCreatesOnlyItsProjectsFolder) {
  for (const StartCase& c : start_cases()) {
    SCOPED_TRACE(c.name);
    plat::audio_io::FakeHostSetup audio;
    // The device is removed before the platform is built from this setup.
    if (!c.output_device) audio.output.reset();
    TestPlatform p(audio);
    c.prepare(p);
    // Taken after prepare and before the start, so files a case writes itself, such as the saved
    // width, do not count as created by the start-up.
    const std::set<std::string> before = korin_test::tree(p.dir.path());
    const auto started = p.clock.now();

    // Capturing begins right before the start and is read right after it, so the exact comparison
    // below sees the start-up's lines and nothing from prepare.
    plat::sys::CapturedLines captured;
    const Model m = p.start();
    const std::vector<plat::sys::CapturedLines::Line> lines = captured.lines();

    std::vector<std::string> texts;
    for (const auto& l : lines) {
      EXPECT_EQ(l.stream, plat::sys::Stream::Err) << l.text;
      texts.push_back(l.text);
    }
    EXPECT_EQ(texts, c.lines);
    EXPECT_EQ(m.status, c.status);
    // Without an output device the start still succeeds: the model has no player and the status
    // says why.
    EXPECT_EQ(m.player.has_value(), c.output_device);
    EXPECT_EQ(m.proyectos_dir, c.projects(p));
    // Nothing is created at start-up but the projects folder korin chose itself, owner-only,
    // with the folders missing above it.
    std::set<std::string> expected = before;
    // With KORIN_PROJ_DIR set, expected stays equal to before: the model points at the named
    // folder, but the start must not create it.
    if (!p.vars.contains("KORIN_PROJ_DIR")) {
      EXPECT_EQ(fs::status(m.proyectos_dir).permissions() & fs::perms::all, fs::perms::owner_all);
      // Walks from the projects folder up to the temporary folder and adds each level. The default
      // case adds data/korin/korin-proyectos, data/korin and data; levels that already existed
      // change nothing, as this is a set. The root check ends the loop if the folder lies outside
      // the temporary one.
      for (fs::path d = m.proyectos_dir; d != p.dir.path() && d != d.root_path();
           d = d.parent_path())
        expected.insert(fs::relative(d, p.dir.path()).string());
    }
    EXPECT_EQ(korin_test::tree(p.dir.path()), expected);

    // The start score: the demo, with no save path.
    EXPECT_EQ(m.source, "demo built-in");
    EXPECT_EQ(m.editor.score.tracks.size(), 2u);
    EXPECT_EQ(note_count(m.editor.score), 12u);
    EXPECT_FLOAT_EQ(m.editor.score.duration_beats(), 8.f);
    EXPECT_FALSE(m.editor.save_path);
    EXPECT_EQ(m.screen, 0);

    // Audio and engine.
    EXPECT_EQ(m.engine, "engine osc");
    EXPECT_FALSE(m.sf2);
    EXPECT_FALSE(m.playing);
    EXPECT_FLOAT_EQ(m.play_bpm, 120.f);

    // One project, in memory, holding the editor's score.
    ASSERT_EQ(m.proyectos.size(), 1u);
    EXPECT_EQ(m.proyectos[0].nombre, "demo built-in");
    EXPECT_EQ(m.proyectos[0].trabajo, m.editor.score);
    EXPECT_EQ(m.active_proyecto, 0u);

    // Feedback, menus, chord song.
    EXPECT_EQ(m.llm_backend, 7);
    EXPECT_FALSE(m.llm_model);
    EXPECT_FALSE(m.llm_hud);
    EXPECT_EQ(m.next_toast_id, 0u);
    EXPECT_TRUE(m.toasts.empty());
    EXPECT_EQ(m.menu_highlight, -1);
    EXPECT_FALSE(m.menu_open);
    // The time was read before the start, so the tween has to be complete from the outset and no
    // menu animation plays on the first frame.
    EXPECT_FLOAT_EQ(m.menu_tween.progress_at(started), 1.f) << "already finished";
    EXPECT_EQ(m.inicio, korin_app_vistral::appmodel::InicioState{});
    EXPECT_EQ(m.acordes.cancion.nombre, "Sin título");
    EXPECT_EQ(m.acordes.cancion.progresion.ranuras.size(), 4u) << "I–V–vi–IV";
    EXPECT_EQ(m.acordes.banco.patrones.size(), m.acordes.banco.fabrica) << "the factory bank";

    // Sidebars: fixed rails, the left with its first drawer open and remembered.
    EXPECT_EQ(m.sidebar_izq.rail_mode, 1);
    EXPECT_EQ(m.sidebar_der.rail_mode, 1);
    EXPECT_FLOAT_EQ(m.sidebar_izq.width, c.left_width);
    EXPECT_FLOAT_EQ(m.sidebar_der.width, 244.f);
    // Tooth 0 is a real drawer, so an open first drawer (0) must be told apart from no drawer at
    // all (empty), which the right sidebar has.
    EXPECT_EQ(m.sidebar_izq.open_tooth, std::optional<std::uint64_t>(0));
    EXPECT_EQ(m.sidebar_izq.last_tooth, std::optional<std::uint64_t>(0));
    EXPECT_FALSE(m.sidebar_der.open_tooth);
    EXPECT_FALSE(m.sidebar_der.last_tooth);
    EXPECT_TRUE(m.versions_open);
    EXPECT_TRUE(m.tracks_open);
  }
}

}  // namespace
