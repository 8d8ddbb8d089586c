// Commands on tracks and their mix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "command_table.hpp"
#include "support/floats.hpp"

namespace korin_editor_core::testing {

using korin_core::Score;
using korin_core::Track;
using C = EditCommand;

namespace {

using korin_test::kNaN;

// Resizing keeps the leading tracks: a count of 1 leaves just the lead track, and 0 leaves a score
// with no tracks.
Setup tracks(std::size_t count) {
  return [=](EditorState& s) { s.score.tracks.resize(count); };
}

// Lets a row put one track into a special start state, such as a volume already at its limit. The
// edit is copied into the returned function, so a temporary lambda can be passed; t must be a
// valid track index.
Setup on_track(std::size_t t, std::function<void(Track&)> edit) {
  return [=](EditorState& s) { edit(s.score.tracks[t]); };
}

// Lowering a volume of 1 by 5 must stop at +0.
Check volume_is_positive_zero(std::size_t t) {
  return [=](const EditorState& s) {
    // This also passes for -0, so the sign needs the separate check below it.
    EXPECT_EQ(s.score.tracks[t].volume, 0.f);
    EXPECT_FALSE(std::signbit(s.score.tracks[t].volume));
  };
}

}  // namespace

// Fields left out after the status stand for no score change, no selection and track 0 active, so
// a row that ends on another track must name it. Commands on a given track refuse an index past
// the end. Those on the active track differ: volume, mute and solo refuse, whereas deleting falls
// back to the last track. NextTrack wraps by the track count, and from 7 with three tracks it
// lands on 2, as (7 + 1) mod 3 gives. With no tracks it still answers, with "?" for the name.
std::vector<Row> track_rows() {
  // Deleting must keep the selection on the same note. With track 0 deleted, {1, 0} becomes {0,
  // 0}; a selection on the deleted track is cleared and one on an earlier track stays. The active
  // index stays too unless it falls past the end, where it moves to the new last track. Volume is
  // limited to 0 to 1.5 and pan to -1 to 1. A step that leaves the value the same is refused:
  // adding 1e-8 to 1 is lost in a float. Pan prints as a percentage with L or R, and -0.04 prints
  // as C although the score keeps -0.04.
  return {
      // SelectTrack.
      {"select track", {}, {C::SelectTrack{1}}, "active · pista 1 (bass)", {}, std::nullopt, 1},
      {"select track: already active",
       active(1),
       {C::SelectTrack{1}},
       std::nullopt,
       {},
       std::nullopt,
       1},
      {"select track: out of range", {}, {C::SelectTrack{3}}, std::nullopt},

      // NextTrack.
      {"next track", {}, {C::NextTrack{}}, "active · pista 1 (bass)", {}, std::nullopt, 1},
      {"next track: wraps from the last", active(2), {C::NextTrack{}}, "active · pista 0 (lead)"},
      {"next track: a single track stays 0",
       tracks(1),
       {C::NextTrack{}},
       "active · pista 0 (lead)"},
      {"next track: from past the end",
       active(7),
       {C::NextTrack{}},
       "active · pista 2 (pad)",
       {},
       std::nullopt,
       2},
      {"next track: no tracks names none", tracks(0), {C::NextTrack{}}, "active · pista 0 (?)"},

      // AddTrack.
      {"add track: named by the counter, made active",
       {},
       {C::AddTrack{}},
       "new · pista 3 (track 4)",
       [](Score& s) { s.tracks.push_back(Track{.name = "track 4"}); },
       std::nullopt,
       3,
       [](const EditorState& s) { EXPECT_EQ(s.next_track_number, 5u); }},

      // DeleteActiveTrack.
      {"delete track: the last one active, the new last becomes active",
       all({active(2), select(1, 0)}),
       {C::DeleteActiveTrack{}},
       "deleted · pista 2 (pad)",
       [](Score& s) { s.tracks.pop_back(); },
       NoteRef{1, 0},
       1},
      {"delete track: the first one, a later selection moves down",
       all({active(0), select(1, 0)}),
       {C::DeleteActiveTrack{}},
       "deleted · pista 0 (lead)",
       [](Score& s) { s.tracks.erase(s.tracks.begin()); },
       NoteRef{0, 0},
       0},
      {"delete track: a selection on it is cleared",
       all({active(0), select(0, 2)}),
       {C::DeleteActiveTrack{}},
       "deleted · pista 0 (lead)",
       [](Score& s) { s.tracks.erase(s.tracks.begin()); },
       std::nullopt,
       0},
      {"delete track: an earlier selection stays",
       all({active(1), select(0, 2)}),
       {C::DeleteActiveTrack{}},
       "deleted · pista 1 (bass)",
       [](Score& s) { s.tracks.erase(s.tracks.begin() + 1); },
       NoteRef{0, 2},
       1},
      {"delete track: active past the end removes the last",
       active(7),
       {C::DeleteActiveTrack{}},
       "deleted · pista 2 (pad)",
       [](Score& s) { s.tracks.pop_back(); },
       std::nullopt,
       1},
      {"delete track: never the last one",
       tracks(1),
       {C::DeleteActiveTrack{}},
       "no se puede borrar la última pista"},

      // AdjustTrackVolume and AdjustActiveVolume.
      {"volume: up to 1.5",
       {},
       {C::AdjustTrackVolume{1.f, 0}},
       "pista 0 · vol 1.50",
       [](Score& s) { s.tracks[0].volume = 1.5f; }},
      {"volume: already at the top refused",
       on_track(0, [](Track& t) { t.volume = 1.5f; }),
       {C::AdjustTrackVolume{1.f, 0}},
       std::nullopt},
      {"volume: down to +0",
       {},
       {C::AdjustTrackVolume{-5.f, 1}},
       "pista 1 · vol 0.00",
       [](Score& s) { s.tracks[1].volume = 0.f; },
       std::nullopt,
       0,
       volume_is_positive_zero(1)},
      {"volume: below epsilon refused", {}, {C::AdjustTrackVolume{1e-8f, 0}}, std::nullopt},
      {"volume: NaN refused", {}, {C::AdjustTrackVolume{kNaN, 0}}, std::nullopt},
      {"volume: out of range", {}, {C::AdjustTrackVolume{0.1f, 3}}, std::nullopt},
      {"active volume",
       active(2),
       {C::AdjustActiveVolume{0.25f}},
       "pista 2 · vol 1.25",
       [](Score& s) { s.tracks[2].volume = 1.25f; },
       std::nullopt,
       2},
      {"active volume: active past the end",
       active(3),
       {C::AdjustActiveVolume{-0.25f}},
       std::nullopt,
       {},
       std::nullopt,
       3},

      // AdjustTrackPan and AdjustActivePan.
      {"pan: near the centre shows C",
       {},
       {C::AdjustTrackPan{-0.04f, 0}},
       "pista 0 · pan C",
       [](Score& s) { s.tracks[0].pan = -0.04f; }},
      {"pan: left",
       {},
       {C::AdjustTrackPan{-0.5f, 0}},
       "pista 0 · pan L50",
       [](Score& s) { s.tracks[0].pan = -0.5f; }},
      {"pan: left 0.3 shows L30",
       {},
       {C::AdjustTrackPan{-0.3f, 0}},
       "pista 0 · pan L30",
       [](Score& s) { s.tracks[0].pan = -0.3f; }},
      {"pan: 0.145 × 100 is 14.5 in f32, a tie to even",
       {},
       {C::AdjustTrackPan{0.145f, 1}},
       "pista 1 · pan R14",
       [](Score& s) { s.tracks[1].pan = 0.145f; }},
      {"pan: held at 1",
       {},
       {C::AdjustTrackPan{3.f, 0}},
       "pista 0 · pan R100",
       [](Score& s) { s.tracks[0].pan = 1.f; }},
      {"pan: unchanged at the bound refused",
       on_track(0, [](Track& t) { t.pan = -1.f; }),
       {C::AdjustTrackPan{-0.5f, 0}},
       std::nullopt},
      {"pan: out of range", {}, {C::AdjustTrackPan{0.5f, 5}}, std::nullopt},
      {"active pan",
       active(1),
       {C::AdjustActivePan{-0.04f}},
       "pista 1 · pan C",
       [](Score& s) { s.tracks[1].pan = -0.04f; },
       std::nullopt,
       1},
      {"active pan: infinite refused",
       {},
       {C::AdjustActivePan{-std::numeric_limits<float>::infinity()}},
       std::nullopt},

      // Mute, solo and visibility.
      {"mute on",
       {},
       {C::ToggleTrackMute{1}},
       "pista 1 · mute on",
       [](Score& s) { s.tracks[1].mute = true; }},
      {"mute off",
       on_track(1, [](Track& t) { t.mute = true; }),
       {C::ToggleTrackMute{1}},
       "pista 1 · mute off",
       [](Score& s) { s.tracks[1].mute = false; }},
      {"mute: out of range", {}, {C::ToggleTrackMute{3}}, std::nullopt},
      {"active mute",
       active(2),
       {C::ToggleActiveMute{}},
       "pista 2 · mute on",
       [](Score& s) { s.tracks[2].mute = true; },
       std::nullopt,
       2},
      {"active mute: past the end",
       active(3),
       {C::ToggleActiveMute{}},
       std::nullopt,
       {},
       std::nullopt,
       3},
      {"solo on",
       {},
       {C::ToggleTrackSolo{0}},
       "pista 0 · solo on",
       [](Score& s) { s.tracks[0].solo = true; }},
      {"solo off",
       on_track(0, [](Track& t) { t.solo = true; }),
       {C::ToggleTrackSolo{0}},
       "pista 0 · solo off",
       [](Score& s) { s.tracks[0].solo = false; }},
      {"solo: out of range", {}, {C::ToggleTrackSolo{3}}, std::nullopt},
      {"active solo",
       {},
       {C::ToggleActiveSolo{}},
       "pista 0 · solo on",
       [](Score& s) { s.tracks[0].solo = true; }},
      {"active solo: past the end",
       active(4),
       {C::ToggleActiveSolo{}},
       std::nullopt,
       {},
       std::nullopt,
       4},
      {"hide",
       {},
       {C::ToggleTrackVisible{2}},
       "pista 2 · oculta en lienzo",
       [](Score& s) { s.tracks[2].visible = false; }},
      {"show",
       on_track(2, [](Track& t) { t.visible = false; }),
       {C::ToggleTrackVisible{2}},
       "pista 2 · visible en lienzo",
       [](Score& s) { s.tracks[2].visible = true; }},
      {"visibility: out of range", {}, {C::ToggleTrackVisible{3}}, std::nullopt},
  };
}

// Covers single commands from a prepared state; the tests below follow sequences, where one
// command's result feeds the next.
TEST(TrackCommands, Table) {
  run_rows(track_rows());
}

// The counter starts at 2 and each added track takes the current number and raises it. Deleting
// leaves it alone, so a new track does not reuse the name of a deleted one.
TEST(TrackCommands, AddedTracksCountOnAndDeletingDoesNotLowerTheCounter) {
  EditorState s = EditorState::make(120.f);
  EXPECT_EQ(s.apply({C::AddTrack{}}), "new · pista 1 (track 2)");
  EXPECT_EQ(s.apply({C::AddTrack{}}), "new · pista 2 (track 3)");
  EXPECT_EQ(s.active_track, 2u);
  // Adding made the new track active, so this removes track 3 and not the first track.
  EXPECT_EQ(s.apply({C::DeleteActiveTrack{}}), "deleted · pista 2 (track 3)");
  EXPECT_EQ(s.next_track_number, 4u);
  // The index is 2 again, because that place became free, but the name moves on to track 4. Index
  // and name are therefore not tied to each other.
  EXPECT_EQ(s.apply({C::AddTrack{}}), "new · pista 2 (track 4)");
}

// The first step is cut from 2.00 to 1.50 and still counts, as the volume did change. The same
// step again starts at the limit, changes nothing and is refused.
TEST(TrackCommands, VolumeStepsClampAndThenRefuse) {
  EditorState s = base();
  EXPECT_EQ(s.apply({C::AdjustTrackVolume{1.f, 0}}), "pista 0 · vol 1.50");
  EXPECT_EQ(s.apply({C::AdjustTrackVolume{1.f, 0}}), std::nullopt);
  EXPECT_EQ(s.apply({C::AdjustTrackVolume{-5.f, 0}}), "pista 0 · vol 0.00");
  // Three commands but two steps: the refused one in the middle pushed no snapshot.
  EXPECT_EQ(s.undo_stack.size(), 2u);
}

}  // namespace korin_editor_core::testing
