// The track editor's piano-roll canvas: the snapshot its painter owns, when the canvas is shown,
// and the messages its presses and drags become, laid out in the 1200 × 640 window.
#include <gtest/gtest.h>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/main_view.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_editor_core/describe.hpp"
#include "test_platform.hpp"
#include "window_probe.hpp"

namespace {

using korin_app_vistral::appmodel::Model;
using korin_app_vistral::msg::Msg;
using korin_core::ScoreNote;
using korin_core::Track;
using korin_editor_core::LoopRegion;
using korin_editor_core::SnapMode;
using korin_test::TestPlatform;
using korin_test::Window;
using vistral_compositor::DragPhase;
namespace main_view = korin_app_vistral::main_view;

// One track whose only note ends at `end` beats.
korin_core::Score ending_at(float end) {
  // The note starts one beat before `end` and lasts one beat, so ending_at(12) places it from beat
  // 11 to 12. An `end` below 1 would give it a negative start.
  korin_core::Score s;
  Track t{.name = "solo"};
  t.notes.push_back(ScoreNote::make(korin_core::Pitch{60}, end - 1.f, 1.f, 90));
  s.tracks.push_back(std::move(t));
  return s;
}

// The expected width is the largest of three numbers: 8, the score's end and the loop's end. With
// a 12-beat score, a loop from 16 to 20 widens the view to 20, while one from 2 to 6 leaves it at
// 12.
TEST(RollSnapshot, VisibleBeatsAreTheLongestOfTheScoreEightAndTheLoop) {
  struct Row {
    const char* what;
    float score_end;
    std::optional<LoopRegion> loop;
    float visible;
  };
  const Row rows[] = {
      {"a 4-beat score shows 8", 4.f, std::nullopt, 8.f},
      {"a 12-beat score shows 12", 12.f, std::nullopt, 12.f},
      {"a loop ending at 20 on a 12-beat score", 12.f, LoopRegion{16.f, 20.f}, 20.f},
      {"a loop inside the score changes nothing", 12.f, LoopRegion{2.f, 6.f}, 12.f},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Model m = p.start();
    m.editor.score = ending_at(r.score_end);
    m.editor.loop_region = r.loop;
    const auto snap = main_view::roll_snapshot(m);
    EXPECT_EQ(snap.visible_beats, r.visible);
    // The loop reaches the snapshot unchanged even in the row where it does not affect the width.
    EXPECT_EQ(snap.loop_region, r.loop);
  }
}

// Two conditions are switched off in turn: first `playing` is false with a player present, then
// the player is gone with `playing` still true. Either one alone must remove the playhead.
TEST(RollSnapshot, APlayheadOnlyWhilePlayingThroughAPlayer) {
  TestPlatform p;
  Model m = p.start();
  // Without this the first check below could pass for the wrong reason, the missing player, and
  // not because playback is stopped.
  ASSERT_TRUE(m.player) << "the fake host has an output device";
  m.playing = false;
  EXPECT_FALSE(main_view::roll_snapshot(m).playhead_seconds);
  m.playing = true;
  // Comparing with a filled optional tells a playhead at 0 seconds from no playhead at all; a bare
  // value check would blur the two.
  EXPECT_EQ(main_view::roll_snapshot(m).playhead_seconds, std::optional<float>(0.f));
  m.player.reset();
  EXPECT_FALSE(main_view::roll_snapshot(m).playhead_seconds);
}

TEST(RollSnapshot, SnapModesAreNamedInCycleOrder) {
  TestPlatform p;
  Model m = p.start();
  // The position in this table is the mode's numeric value, so reordering the modes or adding one
  // means changing the table too: the loop below indexes it up to kSnapModeCount.
  const char* names[] = {"free", "1/1", "1/2", "1/4", "1/8", "1/8t"};
  for (int mode = 0; mode < korin_editor_core::kSnapModeCount; ++mode) {
    m.editor.snap = static_cast<SnapMode>(mode);
    EXPECT_EQ(main_view::roll_snapshot(m).snap_name, names[mode]);
  }
}

TEST(RollSnapshot, RowsFollowThePitchScroll) {
  TestPlatform p;
  Model m = p.start();
  // 300 and -300 are far larger than an ordinary scroll. The expected rows come from the same
  // geometry function for these as for 0, so the snapshot must pass the offset on unaltered.
  for (std::int32_t offset : {0, 7, -12, 300, -300}) {
    SCOPED_TRACE(offset);
    m.pitch_offset = offset;
    const auto snap = main_view::roll_snapshot(m);
    const auto rows = korin_app::geometry::pitch_range_with_offset(m.editor.score, offset);
    EXPECT_EQ(snap.pitch_lo, rows.lo);
    EXPECT_EQ(snap.pitch_hi, rows.hi);
  }
  m.pitch_offset = 0;
  const auto unscrolled = main_view::roll_snapshot(m);
  m.pitch_offset = 5;
  // This fixes the direction and the unit, which the comparison with the geometry function above
  // cannot: a scroll of 5 raises the lowest row by 5 pitches.
  EXPECT_EQ(main_view::roll_snapshot(m).pitch_lo, unscrolled.pitch_lo + 5);
}

TEST(RollSnapshot, CopiesTheEditorsContextAndTheTexts) {
  TestPlatform p;
  Model m = p.start();
  using korin_editor_core::EditCommand;
  // Both edits go through `apply`, so that each leaves an undo step; the count of 2 expected below
  // depends on them, hence the assertions. The fields set afterwards are written directly and add
  // no step.
  ASSERT_TRUE(m.editor.apply(EditCommand{EditCommand::AddNote{.pitch = 64, .beat = 0.f}}));
  ASSERT_TRUE(m.editor.apply(EditCommand{EditCommand::AddNote{.pitch = 65, .beat = 1.f}}));
  m.editor.active_track = 1;
  m.editor.selected = korin_editor_core::NoteRef{0, 1};
  // The check below asks only whether the metronome counts as on, so 4 stands here for a non-zero
  // setting.
  m.editor.metronome = 4;
  m.editor.snap_to_key = true;
  m.editor.score.key = korin_core::Scale::natural_minor(korin_core::PitchClass::A);
  m.source = "demo";
  m.engine = "synth";
  m.status = "listo";
  m.play_bpm = 96.f;

  const auto snap = main_view::roll_snapshot(m);
  EXPECT_EQ(snap.undo_count, 2u);
  EXPECT_EQ(snap.active_track, 1u);
  EXPECT_EQ(snap.selection, (korin_editor_core::NoteRef{0, 1}));
  EXPECT_TRUE(snap.metronome);
  EXPECT_TRUE(snap.snap_to_key);
  EXPECT_EQ(snap.key, m.editor.score.key);
  // The text must describe the key set above, A natural minor, so it is computed from the model
  // here and not written out.
  EXPECT_EQ(snap.key_text, korin_editor_core::describe::describe_key(m.editor.score.key));
  EXPECT_EQ(snap.score, m.editor.score);
  EXPECT_EQ(snap.source, "demo");
  EXPECT_EQ(snap.engine, "synth");
  EXPECT_EQ(snap.status, "listo");
  EXPECT_EQ(snap.play_bpm, 96.f);
  EXPECT_FALSE(snap.playing);

  // The copy stays as it was when the model changes.
  m.editor.score.tracks[0].notes.clear();
  // If the snapshot merely referred to the model's score, both sides would now be the same emptied
  // score and compare equal.
  EXPECT_NE(snap.score, m.editor.score);
}

// The canvas: the node that paints and takes drags and secondary presses.
std::optional<std::size_t> canvas_of(korin_test::ViewProbe& v) {
  // Returns the index of the first matching node, or nothing when no canvas is shown. The index
  // has meaning only within the probe it came from, so look it up again for another window.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto& n = v.node(i);
    // The waveform editor's canvas paints and drags too; only the roll takes secondary presses.
    if (n.paint_with && n.rare && n.rare->draggable_at && n.rare->on_right_click_at) return i;
  }
  return std::nullopt;
}

// The first row meets all the conditions; each later row breaks one of them, so a failure points
// at the condition that was lost.
TEST(RollCanvas, ShownOnANoteTrackOnlyWhenNoKeyboardTakeRuns) {
  struct Row {
    const char* what;
    std::uint8_t screen;
    bool wave;
    bool recording;
    bool canvas;
  };
  const Row rows[] = {
      {"the track editor on a note track", 2, false, false, true},
      {"the track editor on a waveform track", 2, true, false, false},
      {"while a keyboard take runs", 2, false, true, false},
      {"the overview", 1, false, false, false},
      {"home", 0, false, false, false},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Model m = p.start();
    m.screen = r.screen;
    // The view belongs to the track, so it is the active track's view that has to change.
    if (r.wave) m.editor.score.tracks[m.editor.active_track].view = korin_core::TrackView::Onda;
    // A default recording is enough here: this case depends on one being present, not on what it
    // holds.
    if (r.recording) m.recording = korin_app_vistral::appmodel::Recording{};
    Window w(m);
    EXPECT_EQ(canvas_of(w.main()).has_value(), r.canvas);
  }
}

TEST(RollCanvas, FillsTheContentBetweenTheSidebarRailsInTheAppBackground) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  Window w(m);
  const std::optional<std::size_t> canvas = canvas_of(w.main());
  ASSERT_TRUE(canvas);
  const auto r = w.main().rect(*canvas);
  const auto content = w.content_rect();
  // Both sidebars inline by default: the left one's 46 px rail with its drawer open on the
  // project, the right dock's 46 px rail with its drawer closed.
  const float left = 46.f + m.sidebar_izq.width;
  // The canvas begins where the left rail and drawer end and stops 46 px short of the window's
  // right edge. If the drawer were 200 px wide, it would start at 246 and be 1200 - 246 - 46 = 908
  // px wide.
  EXPECT_EQ(r.x, left);
  EXPECT_EQ(r.y, content.y);
  EXPECT_EQ(r.w, 1200.f - left - 46.f);
  EXPECT_EQ(r.y + r.h, 640.f);
  EXPECT_EQ(w.main().node(*canvas).fill, m.theme.bg_app);
}

TEST(RollCanvas, PressesAndDragsBecomeMessagesWithTheCanvasSize) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  Window w(m);
  const std::optional<std::size_t> canvas = canvas_of(w.main());
  ASSERT_TRUE(canvas);
  const auto r = w.main().rect(*canvas);
  // Rules out a collapsed canvas, on which the point (100, 60) used below would fall outside.
  ASSERT_GT(r.h, 400.f);

  // The position is measured from the canvas's own corner, and the canvas size travels with it, so
  // whoever handles the message needs no layout to place the press.
  EXPECT_EQ(w.main().click_at<Msg>(*canvas, 100.f, 60.f),
            Msg(Msg::RollPress{100.f, 60.f, r.w, r.h}));
  const auto& right = w.main().node(*canvas).raro().on_right_click_at;
  ASSERT_TRUE(right);
  // The handler is called directly, and `take` unwraps the message from what it returns. The
  // secondary press carries the same four numbers as the primary one but under its own message
  // type.
  EXPECT_EQ(right(100.f, 60.f, r.w, r.h).take<Msg>(),
            Msg(Msg::RollContextPress{100.f, 60.f, r.w, r.h}));
  // A drag opens with an ordinary press. Each Move then carries its own step, not the running
  // total, which would be (8, -2) at the second one, and all drag messages repeat the starting
  // point (100, 60). The End has a zero step, so adding up the steps is not upset by the release.
  EXPECT_EQ(w.main().press_drag_release<Msg>(*canvas, 100.f, 60.f, {{5.f, -2.f}, {3.f, 0.f}}),
            (std::vector<Msg>{Msg::RollPress{100.f, 60.f, r.w, r.h},
                              Msg::RollDrag{5.f, -2.f, 100.f, 60.f, DragPhase::Move},
                              Msg::RollDrag{3.f, 0.f, 100.f, 60.f, DragPhase::Move},
                              Msg::RollDrag{0.f, 0.f, 100.f, 60.f, DragPhase::End}}));
}

}  // namespace

namespace {

using korin_app_vistral::appmodel::Handle;
namespace rsm = rag_sidebar::msg;

// With both sidebars inline the area is itself the row and has three children. Once one floats or
// hides itself, the area holds a row plus overlaid children, and a backdrop appears only for an
// overlaid sidebar whose drawer is open.
TEST(RollArea, SidebarsBesideTheCanvasOrFloatingOverIt) {
  struct Row {
    const char* what;
    // A sidebar is inline only when its space mode is 1 and its hide mode is 0, the same test the
    // canvas width uses at the end.
    std::uint8_t left_space, left_hide;
    bool left_open;
    std::uint8_t right_space, right_hide;
    bool right_open;
    // The area's children from the left: "left", "canvas", "right" in the row; "row",
    // "left backdrop", "left panel", "right backdrop", "right panel" over it.
    std::vector<std::string> children;
  };
  const Row rows[] = {
      {"both inline (the defaults)", 1, 0, true, 1, 0, false, {"left", "canvas", "right"}},
      {"the left floating with its drawer open",
       0,
       0,
       true,
       1,
       0,
       false,
       {"row", "left backdrop", "left panel"}},
      {"the right floating, drawer closed, pointer away",
       1,
       0,
       true,
       0,
       0,
       false,
       {"row", "right panel"}},
      {"both auto-hiding, the right drawer open",
       1,
       1,
       false,
       1,
       1,
       true,
       {"row", "left panel", "right backdrop", "right panel"}},
  };
  TestPlatform p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Model m = p.start();
    m.screen = 2;
    m.sidebar_izq.space_mode = r.left_space;
    m.sidebar_izq.hide_mode = r.left_hide;
    m.sidebar_izq.open_tooth = r.left_open ? std::optional<std::uint64_t>(0) : std::nullopt;
    m.sidebar_der.space_mode = r.right_space;
    m.sidebar_der.hide_mode = r.right_hide;
    m.sidebar_der.open_tooth = r.right_open ? std::optional<std::uint64_t>(0) : std::nullopt;
    Window w(m);
    auto& v = w.main();
    const auto canvas = canvas_of(v);
    ASSERT_TRUE(canvas);
    const auto area = w.content();
    ASSERT_TRUE(area);
    const auto area_rect = v.rect(*area);

    std::vector<std::string> names;
    for (std::size_t c : v.children(*area)) {
      const auto rect = v.rect(c);
      // A node's subtree occupies the indices from its own up to, but not including,
      // `subtree_end`. A child at 5 whose subtree ends at 12 therefore holds a canvas at 9, and
      // the canvas also counts as holding itself.
      const bool holds_canvas = c <= *canvas && *canvas < v.node(c).subtree_end;
      const bool left_side = rect.x == area_rect.x;
      // The expected list picks the naming scheme, because the same child means different things
      // in the two layouts. A wrong layout still gives wrong names and fails the comparison below.
      if (r.children.front() != "row") {
        names.push_back(holds_canvas ? "canvas" : left_side ? "left" : "right");
      } else if (holds_canvas) {
        names.push_back("row");
      } else if (v.node(c).on_click) {
        // The backdrop must cover the whole area, including the inline parts, to catch a click
        // anywhere beside the panel.
        EXPECT_EQ(rect.w, area_rect.w);
        EXPECT_EQ(rect.h, area_rect.h);
        const std::optional<Msg> click = v.click<Msg>(c);
        ASSERT_TRUE(click);
        // Both backdrops have the same rectangle, so the side can be told only from the message a
        // click sends.
        const bool left = click->get_if<Msg::SidebarLeft>() != nullptr;
        EXPECT_EQ(*click, left ? Msg(Msg::SidebarLeft{rsm::Hover{false}})
                               : Msg(Msg::SidebarRight{rsm::Hover{false}}));
        names.push_back(left ? "left backdrop" : "right backdrop");
      } else {
        // A full-height panel at its edge.
        EXPECT_EQ(rect.h, area_rect.h);
        const bool at_left = rect.x == area_rect.x;
        const bool at_right = rect.x + rect.w == area_rect.x + area_rect.w;
        // Exactly one edge must match: a panel as wide as the area would touch both and fail here.
        EXPECT_TRUE(at_left != at_right);
        names.push_back(at_left ? "left panel" : "right panel");
      }
    }
    // The order counts as well as the names, so a backdrop has to come before its own panel.
    EXPECT_EQ(names, r.children);

    // The canvas takes the area's height, and the width the inline rails leave.
    const auto c = v.rect(*canvas);
    EXPECT_EQ(c.y, area_rect.y);
    EXPECT_EQ(c.h, area_rect.h);
    // The left sidebar's drawer, open, lies beside its rail.
    const float left_width = 46.f + (r.left_open ? m.sidebar_izq.width : 0.f);
    // Overlaid sidebars take no width from the canvas. In the second row only the right rail
    // counts, so the canvas is 46 px narrower than the area; in the last row nothing counts and it
    // is as wide as the area. No row has an inline right sidebar with its drawer open, so no right
    // drawer width is added.
    const float inline_rails = (r.left_space == 1 && r.left_hide == 0 ? left_width : 0.f) +
                               (r.right_space == 1 && r.right_hide == 0 ? 46.f : 0.f);
    EXPECT_EQ(c.w, area_rect.w - inline_rails);
  }
}

TEST(RollArea, AClickOnTheLeftBackdropKeepsTheDrawerOnTheActiveProject) {
  TestPlatform p;
  Model m = p.start();
  m.screen = 2;
  m.sidebar_izq.space_mode = 0;
  m.sidebar_izq.open_tooth = 0;
  // Set to true beforehand so that the false expected at the end can come only from the message.
  m.sidebar_izq.hovering = true;
  std::optional<Msg> click;
  {
    // The window lives in its own block, so it is gone before the model it was built from is moved
    // into the update. The message is kept outside the block.
    Window w(m);
    auto& v = w.main();
    for (std::size_t c : v.children(*w.content()))
      if (v.node(c).on_click) click = v.click<Msg>(c);
  }
  ASSERT_TRUE(click);
  // The update takes the model by value and returns the next one, so the old one is moved in and
  // replaced.
  m = korin_app_vistral::update::actualizar(std::move(m), *click, Handle::Detached());
  EXPECT_FALSE(m.sidebar_izq.hovering);
  // Ending the hover must not close the drawer: tooth 0 stays open and is also the one remembered
  // as last.
  EXPECT_EQ(m.sidebar_izq.open_tooth, std::optional<std::uint64_t>(0));
  EXPECT_EQ(m.sidebar_izq.last_tooth, std::optional<std::uint64_t>(0));
}

}  // namespace
