// Commands on automation lanes and waveform edits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "command_table.hpp"
#include "support/floats.hpp"

namespace korin_editor_core::testing {

using korin_core::AutomationLane;
using korin_core::AutomationPoint;
using korin_core::Score;
using korin_core::Track;
using korin_core::WaveLayer;
using korin_core::WaveOp;
using C = EditCommand;

namespace {

using korin_test::kInf;
using korin_test::kNaN;

// Takes the points as given, without sorting them or limiting their values, so a row has to list
// them in the order it expects to find.
AutomationLane lane(std::vector<AutomationPoint> points) {
  return AutomationLane{std::move(points)};
}

// Replaces the whole lane of track t. The closure keeps its own copies of t and points, so it can
// run long after this call has returned. The index is not checked: with base() it has to be 0, 1
// or 2.
Setup volume_lane(std::size_t t, std::vector<AutomationPoint> points) {
  return [=](EditorState& s) { s.score.tracks[t].volume_automation = lane(points); };
}
// An empty list makes a lane that is present but has no points, which is not the same as having no
// lane. The row that clears an empty pan lane depends on this difference.
Setup pan_lane(std::size_t t, std::vector<AutomationPoint> points) {
  return [=](EditorState& s) { s.score.tracks[t].pan_automation = lane(points); };
}
// With nullopt the expected score has no volume lane at all; with an empty vector it has a lane
// without points.
Change volume_lane_becomes(std::size_t t, std::optional<std::vector<AutomationPoint>> points) {
  return [=](Score& s) {
    if (points) {
      s.tracks[t].volume_automation = lane(*points);
    } else {
      s.tracks[t].volume_automation.reset();
    }
  };
}
// Expects a lane to be present. Rows in which the pan lane disappears reset it in a lambda of
// their own.
Change pan_lane_becomes(std::size_t t, std::vector<AutomationPoint> points) {
  return [=](Score& s) { s.tracks[t].pan_automation = lane(points); };
}

// The first point of track t's chosen lane sits at +0.
Check first_point_at_positive_zero(std::size_t t, bool volume) {
  return [=](const EditorState& s) {
    const Track& track = s.score.tracks[t];
    // The chosen lane has to exist and hold a point, so this check belongs to rows whose expected
    // score has one there.
    const float beat = (volume ? track.volume_automation : track.pan_automation)->points[0].beat;
    EXPECT_EQ(beat, 0.f);
    // The comparison above also accepts -0, as does the score comparison in run_rows, so only the
    // sign bit shows that the beat was stored as +0.
    EXPECT_FALSE(std::signbit(beat));
  };
}

// The middle point has neighbours on both sides, the first only above it and the last only below
// it, so moving points 0, 1 and 2 meets different limits. Index 3 is the first one out of range.
const std::vector<AutomationPoint> kThree = {{1.f, 0.5f}, {2.f, 0.5f}, {3.f, 0.5f}};

// The range is not put in order: gain(2, 1, 0.5f) has from above to, and the row that uses it
// expects the operation to be stored just so.
WaveOp gain(float from, float to, float factor) {
  return WaveOp{WaveOp::Gain{from, to, factor}};
}

}  // namespace

// A row lists name, set-up, command, status, change, selection, active track and extra check, in
// the order of Row. Fields left off at the end take their defaults, so a row that sets another
// active track must repeat it as the expected one, with an empty change and selection before it
// when those do not apply. A status without a change means that the command answers but makes no
// undo step; std::nullopt as the status means that it was refused.
std::vector<Row> automation_rows() {
  // The move rows fix the gap between neighbours at 0.0001. Moving point 1 of kThree to beat 10
  // stops at 3 - 0.0001, which the status shows as 3.0. With neighbours at 1 and 1.0001, the lower
  // limit is 1.0001 and the upper one about 1.0; the limits cross, and the lower one is expected
  // to win. Beats before 0 are stored as 0 by both anchor and insert, but the anchor status shows
  // the beat received (-1.0) and the insert status the beat stored (0.0).
  return {
      // AnchorVolumePoint and AnchorPanPoint.
      {"anchor volume: creates the lane at the static volume",
       [](EditorState& s) { s.score.tracks[0].volume = 0.8f; },
       {C::AnchorVolumePoint{2.5f}},
       "vol auto · pista 0 · beat 2.5 · 1 pt · v 0.80",
       volume_lane_becomes(0, std::vector<AutomationPoint>{{2.5f, 0.8f}})},
      {"anchor volume: before 0 stored at +0, shown as received",
       active(1),
       {C::AnchorVolumePoint{-1.f}},
       "vol auto · pista 1 · beat -1.0 · 1 pt · v 1.00",
       volume_lane_becomes(1, std::vector<AutomationPoint>{{0.f, 1.f}}),
       std::nullopt,
       1,
       first_point_at_positive_zero(1, true)},
      {"anchor volume: onto an equal point answers, no step",
       volume_lane(0, {{2.f, 1.f}}),
       {C::AnchorVolumePoint{2.f}},
       "vol auto · pista 0 · beat 2.0 · 1 pt · v 1.00"},
      {"anchor volume: active past the end",
       active(3),
       {C::AnchorVolumePoint{1.f}},
       std::nullopt,
       {},
       std::nullopt,
       3},
      {"anchor volume: NaN beat", {}, {C::AnchorVolumePoint{kNaN}}, std::nullopt},
      {"anchor pan: at the static pan, into an existing lane",
       all({[](EditorState& s) { s.score.tracks[0].pan = -0.25f; }, pan_lane(0, {{4.f, 1.f}})}),
       {C::AnchorPanPoint{1.f}},
       "pan auto · pista 0 · beat 1.0 · 2 pt · p -0.25",
       pan_lane_becomes(0, {{1.f, -0.25f}, {4.f, 1.f}})},
      {"anchor pan: active past the end",
       active(5),
       {C::AnchorPanPoint{1.f}},
       std::nullopt,
       {},
       std::nullopt,
       5},

      // ClearAutomation.
      {"clear automation: both lanes go",
       all({volume_lane(0, {{1.f, 1.f}}), pan_lane(0, {{1.f, 0.f}})}),
       {C::ClearAutomation{}},
       "automation off · pista 0",
       [](Score& s) {
         // Both lanes go in one command, so run_rows expects a single undo step that brings both
         // back. The pan point in the set-up has value 0, and its lane is still expected to be
         // removed.
         s.tracks[0].volume_automation.reset();
         s.tracks[0].pan_automation.reset();
       }},
      {"clear automation: an empty lane still counts",
       pan_lane(0, {}),
       {C::ClearAutomation{}},
       "automation off · pista 0",
       [](Score& s) { s.tracks[0].pan_automation.reset(); }},
      {"clear automation: no lanes", {}, {C::ClearAutomation{}}, std::nullopt},
      {"clear automation: active past the end",
       active(3),
       {C::ClearAutomation{}},
       std::nullopt,
       {},
       std::nullopt,
       3},

      // InsertAutomationPoint.
      {"insert: pan value held at 1",
       {},
       {C::InsertAutomationPoint{false, 1.f, 3.f, 1}},
       "pan auto · pista 1 · insert beat 1.0 val 1.00 · 1 pt",
       pan_lane_becomes(1, {{1.f, 1.f}})},
      {"insert: volume beat before 0 at +0",
       {},
       {C::InsertAutomationPoint{true, -2.f, 0.5f, 0}},
       "vol auto · pista 0 · insert beat 0.0 val 0.50 · 1 pt",
       volume_lane_becomes(0, std::vector<AutomationPoint>{{0.f, 0.5f}}),
       std::nullopt,
       0,
       first_point_at_positive_zero(0, true)},
      {"insert: volume value held at 1.5, kept in beat order",
       volume_lane(0, kThree),
       {C::InsertAutomationPoint{true, 2.5f, 9.f, 0}},
       "vol auto · pista 0 · insert beat 2.5 val 1.50 · 4 pt",
       volume_lane_becomes(
           0, std::vector<AutomationPoint>{{1.f, 0.5f}, {2.f, 0.5f}, {2.5f, 1.5f}, {3.f, 0.5f}})},
      {"insert: at a point's beat replaces its value",
       volume_lane(0, kThree),
       {C::InsertAutomationPoint{true, 2.f, 0.f, 0}},
       "vol auto · pista 0 · insert beat 2.0 val 0.00 · 3 pt",
       volume_lane_becomes(0, std::vector<AutomationPoint>{{1.f, 0.5f}, {2.f, 0.f}, {3.f, 0.5f}})},
      {"insert: track out of range",
       {},
       {C::InsertAutomationPoint{true, 1.f, 1.f, 3}},
       std::nullopt},
      {"insert: NaN value", {}, {C::InsertAutomationPoint{true, 1.f, kNaN, 0}}, std::nullopt},
      {"insert: infinite beat", {}, {C::InsertAutomationPoint{false, kInf, 0.f, 0}}, std::nullopt},

      // DeleteAutomationPoint.
      {"delete point",
       volume_lane(0, kThree),
       {C::DeleteAutomationPoint{true, 0, 1}},
       "vol auto · pista 0 · del #1",
       volume_lane_becomes(0, std::vector<AutomationPoint>{{1.f, 0.5f}, {3.f, 0.5f}})},
      {"delete point: the only one removes the lane",
       pan_lane(2, {{1.f, 0.f}}),
       {C::DeleteAutomationPoint{false, 2, 0}},
       "pan auto · pista 2 · del #0 · lane off",
       [](Score& s) { s.tracks[2].pan_automation.reset(); }},
      {"delete point: lane absent",
       volume_lane(0, kThree),
       {C::DeleteAutomationPoint{false, 0, 0}},
       std::nullopt},
      {"delete point: index out of range",
       volume_lane(0, kThree),
       {C::DeleteAutomationPoint{true, 0, 3}},
       std::nullopt},
      {"delete point: track out of range",
       {},
       {C::DeleteAutomationPoint{true, 3, 0}},
       std::nullopt},

      // MoveAutomationPoint.
      {"move point: held below the next neighbour",
       volume_lane(0, kThree),
       {C::MoveAutomationPoint{true, 10.f, 0.7f, 0, 1}},
       "vol auto · pista 0 · pt #1 → beat 3.0 val 0.70",
       volume_lane_becomes(
           0, std::vector<AutomationPoint>{{1.f, 0.5f}, {3.f - 0.0001f, 0.7f}, {3.f, 0.5f}})},
      {"move point: the first held at +0",
       volume_lane(0, kThree),
       {C::MoveAutomationPoint{true, -1.f, 0.5f, 0, 0}},
       "vol auto · pista 0 · pt #0 → beat 0.0 val 0.50",
       volume_lane_becomes(0, std::vector<AutomationPoint>{{0.f, 0.5f}, {2.f, 0.5f}, {3.f, 0.5f}}),
       std::nullopt,
       0,
       first_point_at_positive_zero(0, true)},
      {"move point: close neighbours pin it to the lower bound",
       volume_lane(0, {{1.f, 0.5f}, {1.00005f, 0.5f}, {1.0001f, 0.5f}}),
       {C::MoveAutomationPoint{true, 0.f, 1.f, 0, 1}},
       "vol auto · pista 0 · pt #1 → beat 1.0 val 1.00",
       volume_lane_becomes(
           0, std::vector<AutomationPoint>{{1.f, 0.5f}, {1.f + 0.0001f, 1.f}, {1.0001f, 0.5f}})},
      {"move point: the last is free upwards, pan value held at −1",
       pan_lane(1, kThree),
       {C::MoveAutomationPoint{false, 1000.f, -4.f, 1, 2}},
       "pan auto · pista 1 · pt #2 → beat 1000.0 val -1.00",
       pan_lane_becomes(1, {{1.f, 0.5f}, {2.f, 0.5f}, {1000.f, -1.f}})},
      {"move point: within epsilon of where it is",
       volume_lane(0, kThree),
       {C::MoveAutomationPoint{true, 2.f, 0.5f, 0, 1}},
       std::nullopt},
      {"move point: NaN beat",
       volume_lane(0, kThree),
       {C::MoveAutomationPoint{true, kNaN, 0.5f, 0, 1}},
       std::nullopt},
      {"move point: lane absent",
       {},
       {C::MoveAutomationPoint{true, 1.f, 0.5f, 0, 0}},
       std::nullopt},
      {"move point: index out of range",
       volume_lane(0, kThree),
       {C::MoveAutomationPoint{true, 1.f, 0.5f, 0, 3}},
       std::nullopt},
      {"move point: track out of range",
       {},
       {C::MoveAutomationPoint{true, 1.f, 0.5f, 4, 0}},
       std::nullopt},

      // AddWaveOp and ClearWave.
      {"wave op: creates the layer, even without audio",
       {},
       {C::AddWaveOp{1, gain(2, 1, 0.5f)}},
       "onda · op en pista 1",
       [](Score& s) { s.tracks[1].wave = WaveLayer{{gain(2, 1, 0.5f)}}; }},
      {"wave op: appended in order",
       [](EditorState& s) {
         // An operation is already in place, so the row can tell appending from replacing the
         // layer.
         s.score.tracks[0].wave = WaveLayer{{WaveOp{WaveOp::Silence{0, 1}}}};
       },
       {C::AddWaveOp{0, WaveOp{WaveOp::FadeIn{1, 1}}}},
       "onda · op en pista 0",
       [](Score& s) {
         // The set-up gave this track a layer, so the dereference is valid. The expected order is
         // Silence, then FadeIn.
         s.tracks[0].wave->ops.push_back(WaveOp{WaveOp::FadeIn{1, 1}});
       }},
      {"wave op: a NaN factor refused", {}, {C::AddWaveOp{0, gain(0, 1, kNaN)}}, std::nullopt},
      {"wave op: an infinite end refused",
       {},
       {C::AddWaveOp{0, WaveOp{WaveOp::FadeOut{0, kInf}}}},
       std::nullopt},
      {"wave op: track out of range", {}, {C::AddWaveOp{3, gain(0, 1, 1)}}, std::nullopt},
      {"clear wave",
       [](EditorState& s) { s.score.tracks[2].wave = WaveLayer{{gain(0, 1, 2)}}; },
       {C::ClearWave{2}},
       "onda · limpia pista 2",
       [](Score& s) { s.tracks[2].wave.reset(); }},
      {"clear wave: no layer", {}, {C::ClearWave{2}}, std::nullopt},
      {"clear wave: track out of range", {}, {C::ClearWave{3}}, std::nullopt},
  };
}

// Each row gets its own fresh state, so the order of the rows does not matter, and the row's name
// is attached to a failure.
TEST(AutomationCommands, Table) {
  run_rows(automation_rows());
}

// A table row applies one command to a fresh state, so a sequence that depends on earlier commands
// needs a test of its own.
TEST(AutomationCommands, ClearWaveTwiceRefusesTheSecond) {
  EditorState s = base();
  // Creates the layer on a track that has none, which gives the first clear something to remove.
  EXPECT_EQ(s.apply({C::AddWaveOp{0, gain(0, 1, 0.5f)}}), "onda · op en pista 0");
  EXPECT_EQ(s.apply({C::ClearWave{0}}), "onda · limpia pista 0");
  // The layer is already gone, so there is nothing to clear and no status comes back.
  EXPECT_EQ(s.apply({C::ClearWave{0}}), std::nullopt);
  // The added operation and the first clear record one step each. The refused clear records none,
  // so the count stays at 2.
  EXPECT_EQ(s.undo_stack.size(), 2u);
}

}  // namespace korin_editor_core::testing
