// Editing through the update on the fake audio host: presses and drags on the piano roll sent as
// the compositor sends them (press, movements since the previous event, one release), the
// wheel, secondary presses, the waveform editor's selection, and what follows every edit
// (audition, waveform peaks, automatic save). Statuses come from the es-PE catalog.
//
// The piano roll is 440 × 208 px over a score of notes 60 and 64 that lasts 4 beats: rows 58..66
// of 20 px from y = 28, 8 beats of 48 px from x = 56. Its automation plots span y 34..202.
#include "korin_app_vistral/editing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device_audio.hpp"
#include "korin_app/io.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/sys/diag.hpp"
#include "test_platform.hpp"

namespace editing_test {

using namespace std::chrono_literals;
using korin_app_vistral::appmodel::Handle;
using korin_app_vistral::appmodel::Model;
using korin_app_vistral::appmodel::RollGestureKind;
using korin_app_vistral::msg::DragPhase;
using korin_app_vistral::msg::Msg;
using korin_core::AutomationLane;
using korin_core::AutomationPoint;
using korin_core::Score;
using korin_editor_core::EditCommand;
using korin_editor_core::NoteRef;
using korin_test::passes_through;
using korin_test::TestPlatform;
namespace update = korin_app_vistral::update;
namespace audio = korin_app_vistral::audio;

// The canvas numbers hang together: 56 + 8 × 48 = 440 px wide and 28 + 9 × 20 = 208 px high.
// Changing one of them, or the notes of roll_score, means working out the others again, because
// the presses below are aimed with them.
constexpr float kW = 440.f;
constexpr float kH = 208.f;
constexpr float kPxPerBeat = 48.f;
constexpr float kRowHeight = 20.f;
constexpr float kPlotTop = 34.f;      // 28 + 6
constexpr float kPlotHeight = 168.f;  // 180 − 12

// Holds for an unscrolled roll of 8 beats. Beat 3 lies at 56 + 3 × 48 = 200, and anything left of
// 56 is in the key column.
float x_of(float beat) {
  return 56.f + beat * kPxPerBeat;
}
// The middle of pitch p's row.
float y_of(int pitch) {
  // Rows count down from 66 at the top, so a higher pitch has a smaller y. Pitch 64 gives 28 + 2 ×
  // 20 + 10 = 78.
  return 28.f + static_cast<float>(66 - pitch) * kRowHeight + kRowHeight / 2.f;
}
// Volume runs from 0 at the bottom of the plot to 1.5 at its top. For 0.5 the result is 34 + 2/3 ×
// 168 = 146, inside the row of 61 (128..148).
float y_of_volume(float v) {
  return kPlotTop + (1.f - v / 1.5f) * kPlotHeight;
}
// Pan runs from -1 at the bottom to 1 at the top, so the centre value 0 falls halfway, at 34 + 84
// = 118, which is also the middle of the row of 62.
float y_of_pan(float p) {
  return kPlotTop + (1.f - (p + 1.f) * 0.5f) * kPlotHeight;
}

// Track 0: C4 for a beat at 0 and E4 for two beats at 2.
Score roll_score() {
  // The lowest note minus 2 and the highest plus 2 give the rows 58..66 that the coordinate
  // helpers assume. Both notes lie on whole beats, so a drag of 48 px lands on exact values.
  Score s;
  s.tempo_bpm = 120.f;
  korin_core::Track t{.name = "melodía"};
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{60}, 0.f, 1.f, 100));
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{64}, 2.f, 2.f, 100));
  s.add_track(std::move(t));
  return s;
}

// korin started on the fake host, editing `score` on the track editor.
struct Rig {
  // Members are initialised in the order they are declared, and model calls platform.start(), so
  // platform has to stay above it. It is also destroyed after the model for the same reason.
  TestPlatform platform;
  Handle handle = Handle::Detached();
  Model model = platform.start();

  explicit Rig(Score score = roll_score()) {
    // The score is put straight into the model without a message, so none of the steps that follow
    // an edit has run for it: no save, no audition, no peaks.
    model.editor = korin_editor_core::EditorState::with_score(std::move(score));
    model.screen = 2;
    // A marker that the messages under test do not write. A status still equal to it shows that
    // nothing reported anything.
    model.status = "antes";
  }

  // The model is moved into the update and replaced by what comes back. References obtained
  // earlier, such as the one from notes(), must be fetched again after each send.
  void send(Msg m) { model = update::actualizar(std::move(model), std::move(m), handle); }
  void edit(EditCommand::Kind c) { send(Msg::Edit{{std::move(c)}}); }

  // The press carries the canvas size, which the drag messages do not. A gesture therefore depends
  // on the size that the last press left in the model.
  void press(float x, float y) { send(Msg::RollPress{x, y, kW, kH}); }
  // dx and dy are the displacement since the previous event, not since the press. The tests leave
  // x and y at the press position, so the expected results come from summing the displacements.
  void move(float dx, float dy, float x, float y) {
    send(Msg::RollDrag{dx, dy, x, y, DragPhase::Move});
  }
  void release(float x, float y) { send(Msg::RollDrag{0.f, 0.f, x, y, DragPhase::End}); }
  // A press at (x, y), these movements, and the release.
  void drag(float x, float y, std::initializer_list<std::pair<float, float>> moves) {
    // With an empty list this is a plain click, a press directly followed by its release.
    press(x, y);
    for (auto [dx, dy] : moves)
      move(dx, dy, x, y);
    release(x, y);
  }

  // Returns a reference into the model, and the index is not checked, so the track must exist.
  const std::vector<korin_core::ScoreNote>& notes(std::size_t track = 0) const {
    return model.editor.score.tracks[track].notes;
  }
  // The start of the first note of `pitch` on track 0 (notes are kept in time order).
  std::optional<float> start_of(int pitch) const {
    // Gives the earliest match when a pitch occurs more than once, which matters after a paste.
    for (const korin_core::ScoreNote& n : notes())
      if (n.pitch.number == pitch) return n.start;
    return std::nullopt;
  }
  std::size_t volume_points() const {
    // A track without a lane and a lane without points both count as 0. Deleting the last point
    // removes the lane itself, so a test that cares about the difference looks at the optional.
    const auto& lane = model.editor.score.tracks[0].volume_automation;
    return lane ? lane->points.size() : 0;
  }

  // The device's output over `frames` stereo frames, in blocks as a device asks for them.
  std::vector<float> pull(std::size_t frames) const {
    // Pulling is also what moves the playhead on. At 48000 frames a second and 120 BPM, 24000
    // frames are one beat.
    return korin_test::pull_device(platform, frames);
  }
};

// Track 0 of roll_score with a volume point at (1, volume) and a pan point at (6, 0). At 0.5 the
// volume curve runs flat through the empty row of 61; at 0.4 through C4's row. The pan curve
// runs flat through the row of 62.
Score score_with_lanes(float volume = 0.5f) {
  Score s = roll_score();
  // One point is enough for a whole curve, since its value holds on both sides of it. That lets a
  // press hit the curve at any beat while the point itself sits at beat 1.
  s.tracks[0].volume_automation = AutomationLane{{AutomationPoint{1.f, volume}}};
  s.tracks[0].pan_automation = AutomationLane{{AutomationPoint{6.f, 0.f}}};
  return s;
}

// The audition korin plays for `pitch`: a half-beat note at 120 BPM, velocity 96, by the
// oscillators.
std::vector<float> audition_of(std::uint8_t pitch) {
  Score s;
  // Half a beat at 120 BPM is 0.25 s, or 12000 frames at 48000 Hz. The tests pull 4800 frames,
  // which ends well inside the note.
  s.tempo_bpm = 120.f;
  korin_core::Track t{.name = "audition"};
  t.add(korin_core::ScoreNote::make(korin_core::Pitch{pitch}, 0.f, 0.5f, 96));
  s.add_track(std::move(t));
  return audio::render_score(s, std::nullopt, 48000).samples;
}

// ---- Primary presses -------------------------------------------------------------------

TEST(RollPress, WhatLiesUnderThePressDecidesTheOneThingItDoes) {
  // The defaults describe score_with_lanes left untouched: two notes, one volume point, nothing
  // selected, armed or playing. Each case names just what its press changes, and everything else
  // is checked against these values.
  struct Outcome {
    bool playing = false;
    std::optional<NoteRef> selected;
    std::size_t notes = 2;
    std::size_t volume_points = 1;
    bool armed = false;
  };
  struct Case {
    const char* name;
    float x, y;
    Outcome want;
  };
  // The order of precedence shows in the overlaps. At volume 0.4 the curve lies at y = 157.2,
  // inside C4's row (148..168), so a press at beat 0.5 hits both the curve and the note, and the
  // curve wins. At beat 1 the point wins over its own curve.
  const Case cases[] = {
      {"the ruler seeks and plays", x_of(3.f), 10.f, {.playing = true}},
      {"a point is armed and nothing else", x_of(1.f), y_of_volume(0.4f), {.armed = true}},
      {"the curve over C4 gets a point", x_of(0.5f), y_of_volume(0.4f), {.volume_points = 2}},
      {"a note beside the curve is selected", x_of(2.5f), y_of(64), {.selected = NoteRef{0, 1}}},
      {"an empty cell gets a selected note",
       x_of(5.2f),
       y_of(63),
       {.selected = NoteRef{0, 2}, .notes = 3}},
      {"the key column does nothing", 30.f, y_of(62), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(score_with_lanes(0.4f));
    // No release is sent, so the checks see what the press alone did.
    r.press(c.x, c.y);
    EXPECT_EQ(r.model.playing, c.want.playing);
    EXPECT_EQ(r.model.editor.selected, c.want.selected);
    EXPECT_EQ(r.notes().size(), c.want.notes);
    EXPECT_EQ(r.volume_points(), c.want.volume_points);
    EXPECT_EQ(r.model.roll_gesture.armed.has_value(), c.want.armed);
    // The size is stored even by a press that does nothing else, such as the one in the key
    // column.
    EXPECT_EQ(r.model.canvas_size, (std::pair{kW, kH}));
  }
}

TEST(RollPress, TheRulerSeeksToTheBeatUnderThePressAndTheCellAddsAtTheSnappedBeat) {
  Rig ruler;
  // y = 0 is the topmost pixel of the ruler, so its edge counts as part of it.
  ruler.press(x_of(3.f), 0.f);
  EXPECT_THAT(ruler.model.status, testing::StartsWith("seek → beat 3.0 · playing"));
  EXPECT_EQ(ruler.notes(), roll_score().tracks[0].notes);

  Rig cell;
  // Beat 5.2 is off the grid on purpose: a stored start of 5 can come from snapping alone. Index 2
  // is the new note because it starts after the other two.
  cell.press(x_of(5.2f), y_of(62));
  ASSERT_EQ(cell.notes().size(), 3u);
  EXPECT_EQ(cell.notes()[2].pitch.number, 62);
  EXPECT_EQ(cell.notes()[2].start, 5.f) << "snapped to the beat";
  EXPECT_NE(cell.model.status, "antes");
}

TEST(RollPress, AnArmedPointWithoutMovementChangesNothingAndTheNextPressForgetsIt) {
  Rig r(score_with_lanes());
  // A copy, since each send replaces the model.
  const Score before = r.model.editor.score;
  // The press lands exactly on the volume point at (1, 0.5), and the release follows with no
  // movement between them.
  r.drag(x_of(1.f), y_of_volume(0.5f), {});
  EXPECT_EQ(r.model.editor.score, before);
  EXPECT_TRUE(r.model.editor.undo_stack.empty());
  EXPECT_EQ(r.model.status, "antes");
  EXPECT_TRUE(r.model.roll_gesture.armed) << "a release does not disarm";

  // The next press selects E4; its drag moves the note, not the forgotten point.
  r.press(x_of(2.5f), y_of(64));
  EXPECT_FALSE(r.model.roll_gesture.armed);
  // One beat to the right takes E4 from 2 to 3. Had the armed point survived the second press,
  // this movement would have gone to the volume lane, which is compared with its earlier value
  // below.
  r.move(kPxPerBeat, 0.f, x_of(2.5f), y_of(64));
  r.release(x_of(2.5f), y_of(64));
  EXPECT_EQ(r.model.editor.score.tracks[0].volume_automation, before.tracks[0].volume_automation);
  EXPECT_EQ(r.notes()[1].start, 3.f);
}

// ---- Drags ---------------------------------------------------------------------------------

TEST(RollDrag, APressNearTheNotesRightEndResizesItAndFartherMovesIt) {
  // E4 ends at beat 4, x = 248.
  struct Case {
    float from_end;
    RollGestureKind kind;
    float start, duration;
  };
  // The resize zone reaches 6 px in from the note's end, with 6 itself included: x = 242 still
  // resizes and x = 241 moves. One beat of drag then lengthens the note from 2 to 3 beats, or
  // shifts its start from 2 to 3.
  const Case cases[] = {{5.f, RollGestureKind::ResizeNote, 2.f, 3.f},
                        {6.f, RollGestureKind::ResizeNote, 2.f, 3.f},
                        {7.f, RollGestureKind::MoveNote, 3.f, 2.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from_end);
    Rig r;
    const float x = x_of(4.f) - c.from_end;
    r.press(x, y_of(64));
    // The beat is split into two halves of 24 px to show that displacements add up before they are
    // snapped. Rounding each half beat by itself could not be relied on to give one beat.
    r.move(kPxPerBeat / 2.f, 0.f, x, y_of(64));
    EXPECT_EQ(r.model.roll_gesture.kind, c.kind);
    r.move(kPxPerBeat / 2.f, 0.f, x, y_of(64));
    r.release(x, y_of(64));
    EXPECT_EQ(r.model.roll_gesture.kind, RollGestureKind::None);
    ASSERT_EQ(r.notes().size(), 2u);
    EXPECT_EQ(r.notes()[1].pitch.number, 64);
    EXPECT_EQ(r.notes()[1].start, c.start);
    EXPECT_EQ(r.notes()[1].duration, c.duration);
  }
}

TEST(RollDrag, ADragFromAnEmptyCellMovesTheNoteThePressAdded) {
  Rig r;
  // The press adds a note of one beat at (5, 62) and selects it, so the same gesture can carry it
  // on: one beat right to 6, then one row up to 63.
  r.drag(x_of(5.f), y_of(62), {{kPxPerBeat, 0.f}, {0.f, -kRowHeight}});
  ASSERT_EQ(r.notes().size(), 3u);
  EXPECT_EQ(r.notes()[2].start, 6.f);
  EXPECT_EQ(r.notes()[2].pitch.number, 63);
  EXPECT_EQ(r.notes()[2].duration, 1.f);
}

TEST(RollDrag, RowsRoundHalvesAwayFromZeroAndStayInTheRangeShownWhenTheDragBegan) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<float, float>> moves;
    int pitch;
  };
  // The sum of the movements is rounded, not each one: two steps of 14 px make 28 / 20 = 1.4 rows,
  // so one row up to 61, while rounding 0.7 twice would give 62. A drag of 400 px is 20 rows and
  // is held at the edge of 58..66.
  const Case cases[] = {
      {"1.4 rows up", {{0.f, -14.f}, {0.f, -14.f}}, 61},
      {"1.5 rows up", {{0.f, -15.f}, {0.f, -15.f}}, 62},
      {"1.5 rows down", {{0.f, 30.f}}, 58},
      {"far above the range", {{0.f, -400.f}}, 66},
      {"far below the range", {{0.f, 400.f}}, 58},
      // Up to the top row, where the range would grow by one, then one row further.
      {"past the top row in steps", {{0.f, -120.f}, {0.f, -20.f}}, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.press(x_of(0.5f), y_of(60));
    ASSERT_EQ(r.model.editor.selected, (NoteRef{0, 0}));
    for (auto [dx, dy] : c.moves)
      r.move(dx, dy, x_of(0.5f), y_of(60));
    // The range is fixed for the whole gesture. If it were read again from the score, a note
    // dragged to the edge would widen it and could be carried on without end.
    EXPECT_EQ(r.model.roll_gesture.lo, 58);
    EXPECT_EQ(r.model.roll_gesture.hi, 66);
    r.release(x_of(0.5f), y_of(60));
    EXPECT_EQ(r.notes()[0].pitch.number, c.pitch);
    EXPECT_EQ(r.notes()[0].start, 0.f);
  }
}

TEST(RollDrag, AutomationPointsFollowTheDragByTheirLanesSpan) {
  struct Case {
    const char* name;
    float x, y, dy;
    bool volume;
    float value;
  };
  // The plot height stands for the lane's full span, 1.5 for volume and 2 for pan. A third of 168
  // px upwards adds 0.5 to the volume, 0.5 to 1; a quarter downwards takes 0.5 from the pan, 0 to
  // -0.5.
  const Case cases[] = {
      {"volume 0.5 up a third", x_of(1.f), y_of_volume(0.5f), -kPlotHeight / 3.f, true, 1.f},
      {"pan 0 down a quarter", x_of(6.f), y_of_pan(0.f), kPlotHeight / 4.f, false, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(score_with_lanes());
    r.press(c.x, c.y);
    r.move(0.f, c.dy / 2.f, c.x, c.y);
    EXPECT_EQ(r.model.roll_gesture.kind, RollGestureKind::MovePoint);
    EXPECT_FALSE(r.model.roll_gesture.armed) << "the first movement takes it";
    r.move(0.f, c.dy / 2.f, c.x, c.y);
    r.release(c.x, c.y);
    const korin_core::Track& t = r.model.editor.score.tracks[0];
    // With dx = 0 the beat must stay put. The lane is dereferenced without a check, which holds
    // because score_with_lanes gives the track both lanes.
    const AutomationPoint moved = (c.volume ? t.volume_automation : t.pan_automation)->points[0];
    EXPECT_FLOAT_EQ(moved.value, c.value);
    EXPECT_EQ(moved.beat, c.volume ? 1.f : 6.f);
    EXPECT_EQ(t.notes, roll_score().tracks[0].notes);
  }
}

TEST(RollDrag, AWholeDragIsOneUndoStepAndItsMovementsLeaveTheStackAlone) {
  Rig r;
  r.press(x_of(0.5f), y_of(60));
  ASSERT_TRUE(r.model.editor.undo_stack.empty()) << "a selection is no score change";
  for (int i = 0; i < 3; ++i) {
    // Each movement changes the score at once, yet the undo step is pushed at the release. That is
    // why the stack is still empty here and has one entry afterwards.
    r.move(kPxPerBeat, 0.f, x_of(0.5f), y_of(60));
    EXPECT_TRUE(r.model.editor.undo_stack.empty());
  }
  EXPECT_EQ(r.start_of(60), 3.f);
  // Undo while the drag is open has nothing to give.
  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.status, "undo vacío");
  EXPECT_EQ(r.start_of(60), 3.f);
  r.release(x_of(0.5f), y_of(60));
  EXPECT_EQ(r.model.editor.undo_stack.size(), 1u);
  r.send(Msg::Undo{});
  // One undo takes back all three beats, not just the last movement.
  EXPECT_EQ(r.model.editor.score, roll_score());
}

TEST(RollDrag, NothingHappensWithoutACanvasASelectionOrAGesture) {
  // No canvas pressed yet.
  Rig fresh;
  // The selection is set by hand, so the missing press is the one thing that can stop the drag.
  fresh.model.editor.selected = NoteRef{0, 0};
  fresh.move(kPxPerBeat, 0.f, x_of(0.5f), y_of(60));
  fresh.release(x_of(0.5f), y_of(60));
  EXPECT_EQ(fresh.model.editor.score, roll_score());
  EXPECT_EQ(fresh.model.roll_gesture, korin_app_vistral::appmodel::RollGesture{});

  // A press in the ruler selects nothing: its drag moves nothing.
  Rig ruler;
  ruler.drag(x_of(0.5f), 10.f, {{kPxPerBeat, 0.f}});
  EXPECT_EQ(ruler.model.editor.score, roll_score());

  // A release without a gesture, also while a keyboard take keeps the editor's gesture open.
  Rig bare;
  bare.press(x_of(0.5f), y_of(60));
  // The editor's gesture is opened directly, without any roll movement. The release has to go by
  // the roll's own gesture, which is None here, and leave drag_origin to whoever opened it.
  bare.model.editor.begin_drag();
  const std::string status = bare.model.status;
  bare.release(x_of(0.5f), y_of(60));
  EXPECT_TRUE(bare.model.editor.drag_origin) << "not this release's to close";
  EXPECT_EQ(bare.model.status, status);
  EXPECT_TRUE(bare.model.editor.undo_stack.empty());
}

// ---- Wheel ---------------------------------------------------------------------------------

TEST(PitchScroll, StopsAtTheFreeRoomAndZeroLinesDoNothing) {
  // A score whose unscrolled rows are lo..hi (its notes two inside them).
  const auto spanning = [](int lo, int hi) {
    // The rows shown reach two pitches beyond the outer notes, so notes at lo + 2 and hi - 2 give
    // exactly lo..hi. For 58..66 those are 60 and 64, as in roll_score.
    Score s;
    korin_core::Track t{.name = "t"};
    t.add(korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(lo + 2)}, 0.f,
                                      1.f, 100));
    t.add(korin_core::ScoreNote::make(korin_core::Pitch{static_cast<std::uint8_t>(hi - 2)}, 1.f,
                                      1.f, 100));
    s.add_track(std::move(t));
    return s;
  };
  struct Case {
    int lo, hi;
    std::int32_t offset, lines, want;
  };
  // The offset is kept between -lo and 127 - hi, so the rows never leave pitches 0..127. For 0..40
  // the limits are 0 and 87, so 80 + 10 stops at 87; for 100..127 they are -100 and 0. The
  // smallest 32-bit value is written as a subtraction because 2147483648 does not fit in an int.
  const Case cases[] = {
      {0, 40, 0, -5, 0},
      {0, 40, 0, 3, 3},
      {0, 40, 80, 10, 87},
      {100, 127, 0, 5, 0},
      {100, 127, 0, -3, -3},
      {100, 127, -98, -5, -100},
      {58, 66, 0, 2147483647, 61},
      {58, 66, 0, -2147483647 - 1, -58},
      // Zero lines leave even an offset outside the room as it is.
      {0, 40, 99, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " " << c.offset << "+" << c.lines);
    Rig r(spanning(c.lo, c.hi));
    r.model.pitch_offset = c.offset;
    r.send(Msg::PitchScroll{c.lines});
    EXPECT_EQ(r.model.pitch_offset, c.want);
  }
}

// ---- Secondary presses -------------------------------------------------------------------

TEST(RollContextPress, DeletesWhatLiesUnderItOrOpensTheMenuBesideTheSelection) {
  struct Case {
    const char* name;
    float x, y;
    bool selected;
    std::size_t notes, volume_points;
    bool menu;
  };
  // Unlike a primary press, a secondary one on the curve away from its points adds nothing. With a
  // selection present, the point case still deletes and opens no menu, so the menu is left for
  // presses that hit nothing.
  const Case cases[] = {
      {"empty grid without a selection", x_of(5.5f), y_of(63), false, 2, 1, false},
      {"empty grid with a selection", x_of(5.5f), y_of(63), true, 2, 1, true},
      {"a point over nothing", x_of(1.f), y_of_volume(0.5f), true, 2, 0, false},
      {"a note", x_of(2.5f), y_of(64), false, 1, 1, false},
      {"the curve only", x_of(2.5f), y_of_volume(0.5f), false, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(score_with_lanes());
    if (c.selected) r.model.editor.selected = NoteRef{0, 0};
    // A dropdown is opened beforehand, so the check below can tell a press that closes it from one
    // that leaves it alone.
    r.model.menu_open = 1;
    r.send(Msg::RollContextPress{c.x, c.y, kW, kH});
    EXPECT_EQ(r.notes().size(), c.notes);
    EXPECT_EQ(r.volume_points(), c.volume_points);
    EXPECT_EQ(r.model.context_menu.has_value(), c.menu);
    EXPECT_EQ(r.model.menu_open.has_value(), !c.menu) << "the dropdown closes for the menu";
    EXPECT_EQ(r.model.canvas_size, (std::pair{kW, kH}));
  }
}

TEST(RollContextPress, APointOverANoteGoesFirst) {
  // A volume point at (2.5, v) right over E4's row.
  Score s = roll_score();
  // The inverse of y_of_volume: y = 78 gives 1.5 × (1 - 44 / 168), about 1.107, which puts the
  // point in the middle of E4's row.
  const float v = 1.5f * (1.f - (y_of(64) - kPlotTop) / kPlotHeight);
  s.tracks[0].volume_automation = AutomationLane{{AutomationPoint{2.5f, v}}};
  Rig r(std::move(s));
  r.send(Msg::RollContextPress{x_of(2.5f), y_of(64), kW, kH});
  // The lane held a single point, so deleting it leaves no lane at all. Both notes remain, because
  // one press deletes one thing.
  EXPECT_FALSE(r.model.editor.score.tracks[0].volume_automation);
  EXPECT_EQ(r.notes().size(), 2u);
}

TEST(RollContextPress, TheMenuOpensRightOfTheLeftDrawerOnlyWhenItTakesLayoutSpace) {
  struct Case {
    std::uint8_t space_mode, hide_mode;
    float left;
  };
  // The drawer's width of 300 counts just for space mode 1 with hide mode 0. The other three
  // combinations leave the menu at the same offset as if there were no drawer.
  const Case cases[] = {{1, 0, 46.f + 300.f}, {0, 0, 46.f}, {1, 1, 46.f}, {0, 1, 46.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.space_mode} << "/" << int{c.hide_mode});
    Rig r;
    r.model.sidebar_izq.width = 300.f;
    r.model.sidebar_izq.space_mode = c.space_mode;
    r.model.sidebar_izq.hide_mode = c.hide_mode;
    r.model.editor.selected = NoteRef{0, 1};
    // Beat 6 in the row of 59 is empty grid, so the press deletes nothing and opens the menu. In
    // the first case it appears at (344 + 346, 178 + 68) = (690, 246).
    r.send(Msg::RollContextPress{x_of(6.f), y_of(59), kW, kH});
    EXPECT_EQ(r.model.context_menu, (std::pair{x_of(6.f) + c.left, y_of(59) + 68.f}));
    EXPECT_EQ(r.model.editor.score, roll_score());
  }
}

TEST(ContextMenuOpen, OpensOnlyWithASelection) {
  Rig none;
  none.model.menu_open = 2;
  none.send(Msg::ContextMenuOpen{100.f, 200.f});
  EXPECT_FALSE(none.model.context_menu);
  EXPECT_EQ(none.model.menu_open, 2u);

  Rig some;
  some.model.menu_open = 2;
  some.model.editor.selected = NoteRef{0, 0};
  some.send(Msg::ContextMenuOpen{100.f, 200.f});
  // The position is taken as sent, without the offsets that a press on the roll gets.
  EXPECT_EQ(some.model.context_menu, (std::pair{100.f, 200.f}));
  EXPECT_FALSE(some.model.menu_open);
}

// ---- Waveform editor -----------------------------------------------------------------------

TEST(WaveDrag, TheSelectionSpansThePressToThePointerAndAClickLeavesNone) {
  // 800 px over max(4, 8) beats: 100 px a beat.
  struct Case {
    const char* name;
    float press;
    std::initializer_list<float> moves;
    std::optional<std::pair<float, float>> want;
  };
  // The wobble ends 2 px from the press, 0.02 beat, and is dropped at the release. The drag to the
  // left runs from 500 to 200 px and still gives 2..5, as the pair is kept in ascending order. The
  // last one reaches 1100 px and is cut at beat 8.
  const Case cases[] = {
      {"a click", 200.f, {}, std::nullopt},
      {"a wobble under 0.05 beat", 200.f, {3.f, -1.f}, std::nullopt},
      {"three beats right", 200.f, {150.f, 150.f}, std::pair{2.f, 5.f}},
      {"three beats left", 500.f, {-100.f, -200.f}, std::pair{2.f, 5.f}},
      {"beyond the canvas", 700.f, {400.f}, std::pair{7.f, 8.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.send(Msg::WavePress{c.press, 800.f});
    // Right after the press the selection is an empty range at that beat, 2..2 for 200 px. The
    // release decides whether it survives.
    EXPECT_EQ(r.model.wave_selection, (std::pair{c.press / 100.f, c.press / 100.f}));
    // A waveform press sends a width and no height, so the stored height becomes 0.
    EXPECT_EQ(r.model.canvas_size, (std::pair{800.f, 0.f}));
    for (float dx : c.moves)
      r.send(Msg::WaveDrag{dx, c.press, DragPhase::Move});
    r.send(Msg::WaveDrag{0.f, c.press, DragPhase::End});
    EXPECT_EQ(r.model.wave_selection, c.want);
  }
}

TEST(WaveDrag, ADragBeforeAnyPressUsesWidthOneAndAPressStartsTheDisplacementAgain) {
  Rig r;
  r.send(Msg::WaveDrag{0.25f, 0.f, DragPhase::Move});
  // With a width of 1 px for 8 beats, 0.25 px is 2 beats.
  EXPECT_EQ(r.model.wave_selection, (std::pair{0.f, 2.f}));

  r.send(Msg::WavePress{100.f, 800.f});
  r.send(Msg::WaveDrag{100.f, 100.f, DragPhase::Move});
  r.send(Msg::WaveDrag{0.f, 100.f, DragPhase::End});
  // Displacement left over from the earlier drag would add 0.25 px, 0.0025 beat at this width, so
  // the exact comparison shows that the press cleared it.
  EXPECT_EQ(r.model.wave_selection, (std::pair{1.f, 2.f})) << "not 1..2.0025";
}

// ---- What follows an edit ------------------------------------------------------------------

TEST(EditAftermath, EveryEditRewritesTheScoreFileButDragMovementsDoNot) {
  Rig r;
  const std::filesystem::path file = r.platform.dir / "pieza.json";
  r.model.editor.save_path = file;
  struct Step {
    const char* name;
    Msg message;
  };
  // The steps run on one Rig, each on the score the previous one left. The press selects C4 and
  // starts the gesture that the movements after the loop continue, so no later step may press
  // elsewhere or change the selection.
  const Step steps[] = {
      {"a bare selection", Msg::Edit{{EditCommand::SelectNote{0, 1}}}},
      {"a refused command", Msg::Edit{{EditCommand::SelectNote{0, 9}}}},
      {"an added note", Msg::Edit{{EditCommand::AddNote{62, 6.f}}}},
      {"a press that selects", Msg::RollPress{x_of(0.5f), y_of(60), kW, kH}},
      {"an anchor", Msg::AnchorPan{}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Removing the file first means that its presence afterwards can come from this step alone.
    // Commands that are refused or change no note write it too.
    std::filesystem::remove(file);
    r.send(s.message);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(korin_app::io::load_score(file)->tracks, r.model.editor.score.tracks);
  }

  std::filesystem::remove(file);
  r.move(kPxPerBeat, 0.f, x_of(0.5f), y_of(60));
  r.move(kPxPerBeat, 0.f, x_of(0.5f), y_of(60));
  EXPECT_EQ(r.start_of(60), 2.f);
  EXPECT_FALSE(std::filesystem::exists(file));
  r.release(x_of(0.5f), y_of(60));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(EditAftermath, AFailedSaveIsOneErrorLineAndTheEditStays) {
  Rig r;
  // A regular file stands where the save path needs a directory, so opening the file below it must
  // fail on any platform.
  korin_test::write_file(r.platform.dir / "un-archivo", "x");
  const std::filesystem::path path = r.platform.dir / "un-archivo" / "pieza.json";
  r.model.editor.save_path = path;
  // Has to exist before the edit, since it collects the lines written during its lifetime.
  plat::sys::CapturedLines captured;
  r.edit(EditCommand::AddNote{70, 6.f});
  EXPECT_EQ(r.notes().size(), 3u);
  EXPECT_THAT(r.model.status, testing::Not(testing::HasSubstr("error")));
  const auto lines = captured.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].stream, plat::sys::Stream::Err);
  EXPECT_THAT(lines[0].text,
              testing::StartsWith("korin · auto-save error en " + path.string() + ": "));
  // Something must follow the fixed prefix, so the line also gives a reason.
  EXPECT_GT(lines[0].text.size(), ("korin · auto-save error en " + path.string() + ": ").size());
}

TEST(EditAftermath, AuditionsTheSentPitchOrTheSelectedOneAndNothingWhileADragRuns) {
  // C major with snap to key, C4 selected unless the case says otherwise.
  struct Case {
    const char* name;
    EditCommand::Kind command;
    std::optional<std::uint8_t> heard;
    std::optional<NoteRef> selected = NoteRef{0, 0};
  };
  // Outside a drag, what is heard is the pitch as sent for an added note and the selected note's
  // pitch otherwise. The step up is heard after snapping: one step from C4 in C major is 62, not
  // 61. Changes in time or tempo keep silent, and a refused selection replays whatever is still
  // selected.
  const Case cases[] = {
      {"an added note, as sent", EditCommand::AddNote{61, 6.f}, 61},
      {"a selection", EditCommand::SelectNote{0, 1}, 64},
      {"a step up the scale", EditCommand::MoveSelected{0.f, 1}, 62},
      {"a move in time only", EditCommand::MoveSelected{1.f, 0}, std::nullopt},
      {"a refused selection keeps C4's", EditCommand::SelectNote{0, 7}, 60},
      {"a refused selection without one", EditCommand::SelectNote{0, 7}, std::nullopt,
       std::nullopt},
      {"a tempo change", EditCommand::AdjustTempo{5.f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Score s = roll_score();
    s.key = korin_core::Scale::major(korin_core::PitchClass::C);
    Rig r(std::move(s));
    r.model.editor.snap_to_key = true;
    r.model.editor.selected = c.selected;
    r.edit(c.command);
    EXPECT_EQ(r.model.last_blip.has_value(), c.heard.has_value());
    if (c.heard) {
      EXPECT_TRUE(passes_through(r.pull(4800), audition_of(*c.heard)));
    }
  }

  // The snapped pitch is stored, the sent one heard.
  Score s = roll_score();
  s.key = korin_core::Scale::major(korin_core::PitchClass::C);
  Rig snapped(std::move(s));
  snapped.model.editor.snap_to_key = true;
  snapped.edit(EditCommand::AddNote{61, 6.f});
  // The note at beat 6 comes last in time order, hence index 2.
  EXPECT_NE(snapped.notes()[2].pitch.number, 61);

  Rig dragging;
  dragging.press(x_of(0.5f), y_of(60));
  // The press itself selects C4 and plays it, which gives the value that must survive the rest of
  // the drag.
  ASSERT_TRUE(dragging.model.last_blip);
  const auto first = *dragging.model.last_blip;
  dragging.move(0.f, -kRowHeight, x_of(0.5f), y_of(60));
  dragging.platform.clock.advance(1s);
  // The drag is still open, as no release was sent. Both commands would be heard otherwise, as the
  // table above shows for a step up the scale and for selecting E4.
  dragging.edit(EditCommand::MoveSelected{0.f, 1});
  dragging.edit(EditCommand::SelectNote{0, 1});
  EXPECT_EQ(dragging.model.last_blip, first);
}

TEST(EditAftermath, WaveformEditsAndTheirUndoAndRedoRecomputeThePeaks) {
  Score s = roll_score();
  s.tracks[0].view = korin_core::TrackView::Onda;
  Rig r(s);
  namespace overview = korin_app_vistral::overview;
  const std::vector<float> whole = overview::compute_onda_peaks(s, 0);
  // The envelope is stored by hand because Rig sets the score without going through the update,
  // which is what normally computes it.
  r.model.onda_peaks[0] = whole;

  r.edit(EditCommand::AddWaveOp{0, {korin_core::WaveOp::Silence{0.f, 3.f}}});
  // Kept as a copy, because the following undo replaces the entry in the map and the redo has to
  // bring back these same values.
  const std::vector<float> silenced = r.model.onda_peaks.at(0);
  EXPECT_NE(silenced, whole);
  EXPECT_EQ(silenced, overview::compute_onda_peaks(r.model.editor.score, 0));

  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.onda_peaks.at(0), whole) << "the silenced envelope must go";
  r.send(Msg::Redo{});
  EXPECT_EQ(r.model.onda_peaks.at(0), silenced);

  r.edit(EditCommand::ClearWave{0});
  // Clearing the operations leaves the notes as they were, so the envelope equals the one computed
  // at the start.
  EXPECT_EQ(r.model.onda_peaks.at(0), whole);
  // A track that does not exist keeps no envelope.
  r.edit(EditCommand::ClearWave{5});
  EXPECT_FALSE(r.model.onda_peaks.contains(5));
}

TEST(UndoRedo, TheirTextsOrTheCatalogsWhenThereIsNothingToGive) {
  Rig r;
  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.status, "undo vacío");
  r.send(Msg::Redo{});
  EXPECT_EQ(r.model.status, "redo vacío");
  r.edit(EditCommand::AddNote{70, 6.f});
  r.send(Msg::Undo{});
  EXPECT_EQ(r.model.status, "undo");
  // The whole score is compared, so the undo must leave no trace of the added note.
  EXPECT_EQ(r.model.editor.score, roll_score());
  r.send(Msg::Redo{});
  EXPECT_EQ(r.model.status, "redo");
  EXPECT_EQ(r.notes().size(), 3u);
}

TEST(Anchors, GoToTheSelectedNoteElseThePlayheadElseBeatZero) {
  struct Case {
    const char* name;
    std::optional<NoteRef> selected;
    bool playing;
    float beat;
  };
  // The first case plays as well, so it shows that the selected note's start comes before the
  // playhead. A reference to note 9 finds nothing and falls through to the playhead at beat 1.
  const Case cases[] = {
      {"selected E4", NoteRef{0, 1}, true, 2.f},
      {"playing one beat in", std::nullopt, true, 1.f},
      {"a stale selection while playing", NoteRef{0, 9}, true, 1.f},
      {"stopped", std::nullopt, false, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool volume : {true, false}) {
      Rig r;
      if (c.playing) {
        r.send(Msg::PlayToggle{});
        r.pull(24000);  // half a second at 120 BPM
      }
      // Set after playback has started, so the playhead is already past zero when the anchor has
      // to choose.
      r.model.editor.selected = c.selected;
      EXPECT_FLOAT_EQ(update::anchor_beat(r.model), c.beat);
      r.send(volume ? Msg(Msg::AnchorVolume{}) : Msg(Msg::AnchorPan{}));
      const korin_core::Track& t = r.model.editor.score.tracks[0];
      const auto& lane = volume ? t.volume_automation : t.pan_automation;
      // roll_score has no lanes, so the anchor must create one and put its single point there.
      ASSERT_TRUE(lane);
      ASSERT_EQ(lane->points.size(), 1u);
      EXPECT_FLOAT_EQ(lane->points[0].beat, c.beat);
      EXPECT_EQ(r.model.editor.undo_stack.size(), 1u) << "an edit like any other";
    }
  }
}

TEST(PasteAndSnap, PasteGoesToThePlayheadOrZeroAndTheSnapCycles) {
  Rig stopped;
  stopped.model.editor.selected = NoteRef{0, 1};
  stopped.edit(EditCommand::Copy{});
  stopped.send(Msg::PasteAtPlayhead{});
  ASSERT_EQ(stopped.notes().size(), 3u);
  // The copy at beat 0 now comes before the original at beat 2, so the earliest E4 is the pasted
  // one.
  EXPECT_EQ(stopped.start_of(64), 0.f);

  Rig playing;
  playing.model.editor.selected = NoteRef{0, 0};
  playing.edit(EditCommand::Copy{});
  playing.send(Msg::PlayToggle{});
  playing.pull(48000);  // two beats
  playing.send(Msg::PasteAtPlayhead{});
  ASSERT_EQ(playing.notes().size(), 3u);
  // start_of would find the original C4 at beat 0 first, so the copy is searched for by pitch and
  // start together.
  EXPECT_TRUE(std::ranges::any_of(playing.notes(), [](const korin_core::ScoreNote& n) {
    return n.pitch.number == 60 && n.start == 2.f;
  }));

  Rig snap;
  snap.send(Msg::CycleSnap{});
  EXPECT_THAT(snap.model.status, testing::StartsWith("snap · "));
  EXPECT_NE(snap.model.editor.snap, korin_editor_core::SnapMode::Beat);
}

TEST(EditingHelpers, PxToBeatAndSelectedPitch) {
  Rig r;  // 4 beats long: the waveform spans 8
  struct Case {
    float x, w, beat;
  };
  // Positions are held within the canvas: 900 of 800 px gives 8 and -5 gives 0. A width of zero or
  // less is treated as 1 px, which avoids a division by zero, so 0.5 px becomes 0.5 × 8 = 4 beats.
  const Case cases[] = {{0.f, 800.f, 0.f},  {400.f, 800.f, 4.f}, {900.f, 800.f, 8.f},
                        {-5.f, 800.f, 0.f}, {0.5f, 0.f, 4.f},    {0.5f, -3.f, 4.f}};
  for (const Case& c : cases)
    EXPECT_EQ(update::px_to_beat(c.x, c.w, r.model), c.beat) << c.x << " of " << c.w;

  EXPECT_FALSE(update::selected_pitch(r.model));
  r.model.editor.selected = NoteRef{0, 1};
  EXPECT_EQ(update::selected_pitch(r.model), 64);
  // A reference to a track that is not there gives no pitch, the same as having no selection.
  r.model.editor.selected = NoteRef{3, 0};
  EXPECT_FALSE(update::selected_pitch(r.model));
}

}  // namespace editing_test
