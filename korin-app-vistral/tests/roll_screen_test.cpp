// The piano roll in the 1200 × 640 window: its painter kept inside the canvas, and pictures of
// the demo for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/paint.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/vector/png.hpp"
#include "support/scene_commands.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace roll_screen {
namespace {

namespace fs = std::filesystem;
namespace geo = korin_app::geometry;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::AutomationLane;
using korin_core::ScoreNote;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_test::Cmd;

// The canvas: the node that paints and takes drags.
std::optional<std::size_t> canvas_of(korin_test::ViewProbe& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto& n = v.node(i);
    if (n.paint_with && n.rare && n.rare->draggable_at) return i;
  }
  return std::nullopt;
}

// The demo on the track editor with a key, a loop, two sections, both lanes on the active
// track, a selected note and, after `seconds` of playing, the playhead.
Model dressed_demo(TestPlatform& p, float seconds) {
  Model m = p.start();
  m.screen = 2;
  auto& score = m.editor.score;
  score.key = korin_core::Scale::natural_minor(korin_core::PitchClass::A);
  score.sections = {{"intro", 0.f}, {"coro", 4.f}};
  m.editor.loop_region = korin_editor_core::LoopRegion{2.f, 6.f};
  korin_core::Track& t = score.tracks[m.editor.active_track];
  t.volume_automation = AutomationLane{{{0.f, 1.f}, {3.f, 0.4f}, {6.f, 1.3f}}};
  t.pan_automation = AutomationLane{{{1.f, -0.6f}, {5.f, 0.7f}}};
  m.editor.selected = korin_editor_core::NoteRef{m.editor.active_track, 1};
  if (seconds > 0.f) {
    auto handle = korin_app_vistral::appmodel::Handle::Detached();
    m = korin_app_vistral::update::actualizar(std::move(m), Msg::PlayToggle{}, handle);
    plat::audio_io::FakeStream device = *p.host->output_stream();
    const auto blocks = static_cast<int>(seconds * 10.f);
    for (int b = 0; b < blocks; ++b)
      EXPECT_TRUE(device.pull<float>(2 * 4800).has_value());
  }
  return m;
}

// Rows below the grid and notes right of it stay inside the canvas: its holder clips the
// painter to the canvas's rectangle.
TEST(RollWindow, ThePaintersOutputLiesInsideAClipOfTheCanvas) {
  TestPlatform p;
  Model m = dressed_demo(p, 0.f);
  // Rows 0..127 run below the window; a 200-beat note runs past the right edge.
  m.editor.score.tracks[0].notes.push_back(ScoreNote{korin_core::Pitch{0}, 0.f, 200.f, 90});
  m.editor.score.tracks[0].notes.push_back(ScoreNote{korin_core::Pitch{127}, 0.f, 1.f, 90});
  Window w(m);
  auto& v = w.main();
  const auto canvas = canvas_of(v);
  ASSERT_TRUE(canvas);
  const auto holder = v.parent(*canvas);
  ASSERT_TRUE(holder);
  const auto r = v.rect(*canvas);
  EXPECT_EQ(v.rect(*holder).x, r.x);
  EXPECT_EQ(v.rect(*holder).w, r.w);
  EXPECT_EQ(v.rect(*holder).h, r.h);

  const std::vector<Cmd> cmds = vistral_test::commands(v.paint_subtree(*holder));
  ASSERT_GE(cmds.size(), 3u);
  EXPECT_EQ(cmds.front().kind, Cmd::Kind::Push);
  EXPECT_EQ(cmds.back().kind, Cmd::Kind::Pop);
  ASSERT_TRUE(cmds.front().bounds);
  EXPECT_EQ(*cmds.front().bounds, (plat::vector::Rect{r.x, r.y, r.x + r.w, r.y + r.h}));
  for (std::size_t i = 1; i + 1 < cmds.size(); ++i)
    EXPECT_NE(cmds[i].kind, Cmd::Kind::Pop) << "the clip closes before command " << i;

  // Inside it: the canvas's background, then everything its painter draws.
  plat::vector::Scene alone;
  vistral_text::TypesetterProsa& engine = v.text_engine();
  korin_app_vistral::paint::paint_piano_roll(alone, engine, {r.x, r.y, r.w, r.h},
                                             korin_app_vistral::main_view::roll_snapshot(m));
  const std::vector<Cmd> painter = vistral_test::commands(alone);
  EXPECT_EQ(cmds.size(), 1 + 1 + painter.size() + 1);
  std::size_t below = 0;
  for (const Cmd& c : painter)
    if (c.bounds && c.bounds->y0 >= static_cast<double>(r.y + r.h)) ++below;
  EXPECT_GT(below, 0u) << "the painter draws rows below the canvas, which the clip hides";
}

// What a person sees of a note: its track's colour at alpha 240 over its row, row colours by
// the key's scale and the black keys.
TEST(RollWindow, ANoteShowsItsTrackColourOverItsRow) {
  struct Case {
    const char* what;
    std::optional<korin_core::Scale> key;
    std::uint8_t pitch;
    std::size_t track;
    int row[3];
  };
  const Case cases[] = {
      {"no key, white key", std::nullopt, 64, 0, {46, 48, 58}},
      {"no key, black key", std::nullopt, 66, 1, {34, 36, 44}},
      {"E major, in the scale, black key",
       korin_core::Scale::major(korin_core::PitchClass::E),
       66,
       0,
       {54, 64, 76}},
      {"E major, in the scale, white key",
       korin_core::Scale::major(korin_core::PitchClass::E),
       64,
       1,
       {70, 84, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform p;
    Model m = p.start();
    m.screen = 2;
    korin_core::Score score;
    score.key = c.key;
    score.tracks = {korin_core::Track{.name = "a"}, korin_core::Track{.name = "b"}};
    score.tracks[c.track].notes.push_back(ScoreNote{korin_core::Pitch{c.pitch}, 1.f, 1.f, 90});
    score.tracks[1 - c.track].notes.push_back(ScoreNote{korin_core::Pitch{60}, 5.f, 1.f, 90});
    m.editor.score = std::move(score);
    m.editor.active_track = c.track;
    Window w(m);
    const auto pix = w.picture(m.theme.bg_app);
    const auto canvas = canvas_of(w.main());
    ASSERT_TRUE(canvas);
    const auto r = w.main().rect(*canvas);
    const auto snap = korin_app_vistral::main_view::roll_snapshot(m);
    const auto g = geo::grid_geometry(r.w, r.h, snap.pitch_lo, snap.pitch_hi, snap.visible_beats);
    ASSERT_TRUE(g);
    const geo::NoteRect box = g->note_rect(snap.pitch_hi, c.pitch, 1.f, 1.f);
    const auto px = pix.pixel(static_cast<std::uint32_t>(r.x + box.x + box.w / 2.f),
                              static_cast<std::uint32_t>(r.y + box.y + box.h / 2.f));
    const auto colour = korin_app_vistral::paint::track_colour(c.track);
    const int note[3] = {colour.r, colour.g, colour.b};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(px[static_cast<std::size_t>(k)], (note[k] * 240 + c.row[k] * 15) / 255.0, 3.0)
          << "channel " << k;
  }
}

TEST(RollPictures, TheDressedDemoAndTheFullRange) {
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  TestPlatform p;
  Model m = dressed_demo(p, 1.5f);
  ASSERT_TRUE(m.playing);
  {
    Window w(m);
    const auto pix = w.picture(m.theme.bg_app);
    EXPECT_TRUE(plat::vector::write_png(dir / "roll_demo.png", pix).has_value());
  }
  Model full = dressed_demo(p, 0.f);
  full.editor.score.tracks[0].notes.push_back(ScoreNote{korin_core::Pitch{2}, 1.f, 2.f, 90});
  full.editor.score.tracks[0].notes.push_back(ScoreNote{korin_core::Pitch{125}, 3.f, 2.f, 90});
  const auto snap = korin_app_vistral::main_view::roll_snapshot(full);
  EXPECT_EQ(snap.pitch_lo, 0);
  EXPECT_EQ(snap.pitch_hi, 127);
  Window w(full);
  EXPECT_TRUE(plat::vector::write_png(dir / "roll_full_range.png", w.picture(full.theme.bg_app))
                  .has_value());
}

}  // namespace
}  // namespace roll_screen

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <fstream>
#include <iterator>
#include <sstream>

#include "korin_app_vistral/korin.hpp"
#include "korin_core/score_json.hpp"

namespace roll_screen {
namespace {

TEST(RollGuion, ANoteAddedMovedAndUndoneByHand) {
  {
    TestPlatform p;
    const Model home = p.start();
    const vistral_ui::KeyEvent escape{
        .key = vistral_entrada::Key::named(vistral_entrada::NamedKey::Escape)};
    if (!korin_app_vistral::Korin::on_key(home, escape))
      GTEST_SKIP() << "keys do not reach the application yet: the run needs Escape, Ctrl+Z and m";
  }
  std::ifstream in(fs::path(KORIN_FIXTURES_DIR) / "korin_app_vistral" / "dos_pistas.json",
                   std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), {}};
  const korin_test::GuionRun run =
      korin_test::run_guion({.script = "piano-roll", .score_json = {{"pieza.json", json}}});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;

  // Quit saved the score as the undo left it: the added note at the clicked cell's beat.
  std::ifstream saved(run.dir->path() / "pieza.json", std::ios::binary);
  const auto score =
      korin_core::read_score_json(std::string{std::istreambuf_iterator<char>(saved), {}});
  ASSERT_TRUE(score.has_value());
  const korin_core::ScoreNote* added = nullptr;
  for (const ScoreNote& n : score->tracks.at(0).notes)
    if (n.pitch.number == 70) added = &n;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->start, 2.f);

  // In the first kept frame the note's centre is track 0's colour at alpha 240 over its row (a
  // black key, no key set).
  const auto boxes = korin_test::reported_boxes(run.out);
  ASSERT_FALSE(boxes.empty()) << run.out;
  const auto [bx, by, bw, bh] = boxes.front();
  ASSERT_EQ(run.frames.size(), 3u);
  const auto rows = geo::pitch_range(*score);
  const auto g = geo::grid_geometry(bw, bh, rows.lo, rows.hi, geo::visible_beats(*score, 0.f));
  ASSERT_TRUE(g);
  const geo::NoteRect r = g->note_rect(rows.hi, 70, added->start, added->duration);
  const auto px = run.frames[0].at(static_cast<int>(bx + r.x + r.w / 2.f),
                                   static_cast<int>(by + r.y + r.h / 2.f));
  const int note[3] = {96, 174, 240}, row[3] = {34, 36, 44};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(px[static_cast<std::size_t>(c)], (note[c] * 240 + row[c] * 15) / 255.0, 3.0)
        << "channel " << c;

  // The metronome's mark changes the ruler (the canvas's top 28 px) and nothing else within the
  // canvas but the status text: the run's long project name (its temporary path) wraps the
  // status onto a second 13 px line, down to about 40 px.
  std::size_t ruler_changed = 0, grid_changed = 0;
  for (int y = static_cast<int>(by); y < static_cast<int>(by + bh); ++y)
    for (int x = static_cast<int>(bx); x < static_cast<int>(bx + bw); ++x)
      if (run.frames[1].at(x, y) != run.frames[2].at(x, y)) {
        if (y < static_cast<int>(by) + 28) ++ruler_changed;
        else if (y >= static_cast<int>(by) + 40) ++grid_changed;
      }
  EXPECT_GT(ruler_changed, 0u);
  EXPECT_EQ(grid_changed, 0u);

  // The kept frames stay for a person to look at.
  korin_test::keep_frames(run, "roll_guion_");
}

}  // namespace
}  // namespace roll_screen
#endif
