/*
 * Tests how the editor state carries score changes through apply, the undo and redo stacks and
 * drag gestures, and how the settings kept outside the score behave. A command that changes the
 * score pushes the previous score for undo and clears redo. Between begin_drag and end_drag
 * nothing is pushed; the end records one step if the score differs from the snapshot taken at the
 * start. Status results are optionals: text means the call answered, nullopt that it was refused
 * or had nothing to do. Score comparison decides whether a step exists, so NaN samples and shared
 * clip storage are covered as well.
 */
#include "korin_editor_core/editor_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "command_table.hpp"
#include "support/floats.hpp"

namespace korin_editor_core::testing {

using korin_core::AudioClip;
using korin_core::Samples;
using korin_core::Score;
using korin_core::Track;
using C = EditCommand;

namespace {

using korin_test::kNaN;

// A changing command: a note at the given beat on the active track.
EditCommand add_at(int beat) {
  // The loops pass their counter as the beat, so successive commands add different notes and each
  // saved score is distinct.
  return {C::AddNote{60, static_cast<float>(beat)}};
}

// A score without tracks is given one, and the counter that names new tracks starts one above the
// track count: 2 for the single added track, 4 for the three tracks of base().
TEST(EditorState, WithScoreAndMake) {
  const EditorState empty = EditorState::with_score(Score{.tempo_bpm = 90.f});
  ASSERT_EQ(empty.score.tracks.size(), 1u);
  EXPECT_EQ(empty.score.tracks[0], Track{.name = "track 1"});
  EXPECT_EQ(empty.next_track_number, 2u);

  const EditorState three = base();
  EXPECT_EQ(three.score.tracks.size(), 3u);
  EXPECT_EQ(three.next_track_number, 4u);

  const EditorState made = EditorState::make(96.f);
  EXPECT_EQ(made.score, (Score{.tempo_bpm = 96.f, .tracks = {Track{.name = "track 1"}}}));
  EXPECT_EQ(made.next_track_number, 2u);
  EXPECT_EQ(made.active_track, 0u);
  EXPECT_EQ(made.snap, SnapMode::Beat);
  EXPECT_FALSE(made.snap_to_key);
  // Each operand of || is converted to bool, which for an optional asks whether it holds a value,
  // so this fails as soon as one of them is set.
  EXPECT_FALSE(made.selected || made.loop_region || made.metronome || made.save_path ||
               made.drag_origin);
  EXPECT_TRUE(made.undo_stack.empty() && made.redo_stack.empty() && made.clipboard.empty());
}

TEST(EditorState, UndoKeepsAtMostOneHundredSnapshots) {
  EditorState s = EditorState::make(120.f);
  std::vector<Score> after;  // the score after each command
  // One command more than the stack holds: the 101st push drops the oldest snapshot, the score
  // from before the first note. That is why 100 undos stop at after.front(), which has one note,
  // and not at the empty score.
  for (int i = 0; i < 101; ++i) {
    ASSERT_TRUE(s.apply(add_at(i)));
    after.push_back(s.score);
  }
  EXPECT_EQ(s.undo_stack.size(), kUndoLimit);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score, after.front());  // as after the first command
  EXPECT_EQ(s.undo(), std::nullopt);
  EXPECT_EQ(s.score, after.front());
  EXPECT_EQ(s.redo_stack.size(), 100u);
  // Undo and redo hand the current score to the opposite stack, so 100 undos leave 100 entries to
  // redo, and redoing them fills the undo stack to its limit again.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(s.redo(), "redo");
  EXPECT_EQ(s.score, after.back());
  EXPECT_EQ(s.redo(), std::nullopt);
  EXPECT_EQ(s.undo_stack.size(), kUndoLimit);
}

// Selecting, changing the snap and refused commands leave the score as it was, so they touch
// neither stack. Once a command changes the score, the redo entries are dropped, because they
// continue from a score that is no longer current.
TEST(EditorState, ContextCommandsKeepRedoAndChangingOnesClearIt) {
  EditorState s = base();
  const Score start = s.score;
  s.apply({C::AdjustTempo{10.f}});
  const Score faster = s.score;
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score, start);
  ASSERT_EQ(s.redo_stack.size(), 1u);

  EXPECT_TRUE(s.apply({C::SelectNote{0, 1}}));
  EXPECT_TRUE(s.apply({C::SetSnap{SnapMode::Half}}));
  EXPECT_TRUE(s.apply({C::SelectTrack{2}}));
  EXPECT_EQ(s.apply({C::AdjustTempo{0.f}}), std::nullopt);  // refused
  EXPECT_EQ(s.redo_stack.size(), 1u);
  EXPECT_TRUE(s.undo_stack.empty());

  EXPECT_EQ(s.redo(), "redo");
  EXPECT_EQ(s.score, faster);
  // Puts one entry back on the redo stack, so that the mute below has something to clear.
  EXPECT_EQ(s.undo(), "undo");
  s.apply({C::ToggleTrackMute{0}});
  EXPECT_TRUE(s.redo_stack.empty());
  EXPECT_EQ(s.redo(), std::nullopt);
}

// The stacks hold scores, so the active track and the clipboard keep their values, and the active
// index may end up past the restored tracks. The selection is cleared, since its track and note
// indices need not fit the restored score.
TEST(EditorState, UndoClearsTheSelectionButKeepsTheActiveTrack) {
  EditorState s = base();
  s.apply({C::AddTrack{}});
  ASSERT_EQ(s.active_track, 3u);
  s.selected = NoteRef{0, 0};
  s.clipboard = {n(70, 0)};
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score.tracks.size(), 3u);
  EXPECT_EQ(s.active_track, 3u);  // past the end now; commands check it
  EXPECT_FALSE(s.selected);
  EXPECT_EQ(s.clipboard, (std::vector{n(70, 0)}));
  // Track-less commands fall back to the last track or refuse.
  EXPECT_EQ(s.apply({C::AddNote{50, 0}}), "added · pista 2 · beat 0 · midi 50");
  EXPECT_EQ(s.apply({C::ToggleActiveMute{}}), std::nullopt);

  // The note added above is the single undo step left: undo removes it, redo puts it back, and no
  // selection returns with it.
  s.selected = NoteRef{2, 0};
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.redo(), "redo");
  EXPECT_FALSE(s.selected);
}

// Inside a gesture commands act on the score at once but push nothing. end_drag pushes the score
// kept by begin_drag, so a single undo takes the tempo from 123 back to 120.
TEST(EditorState, DragGesturesAreOneUndoStep) {
  EditorState s = base();
  const Score start = s.score;
  s.begin_drag();
  EXPECT_EQ(s.apply({C::AdjustTempo{1.f}}), "tempo 121 bpm");
  EXPECT_EQ(s.apply({C::AdjustTempo{1.f}}), "tempo 122 bpm");
  s.begin_drag();  // a second begin keeps the first snapshot
  EXPECT_EQ(s.apply({C::AdjustTempo{1.f}}), "tempo 123 bpm");
  EXPECT_TRUE(s.undo_stack.empty());
  EXPECT_EQ(s.end_drag(), "drag committed");
  EXPECT_FALSE(s.drag_origin);
  ASSERT_EQ(s.undo_stack.size(), 1u);
  // Had the second begin_drag replaced the snapshot, this entry would hold tempo 122 and undo
  // would stop there.
  EXPECT_EQ(s.undo_stack.back(), start);
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score, start);
}

// end_drag compares the final score with the snapshot, not the number of commands run: 120 to 125
// and back to 120 is no change. A gesture that changed nothing still releases its snapshot, so the
// next begin_drag takes a fresh one.
TEST(EditorState, DragEndingWithoutChangeOrWithoutBeginRecordsNothing) {
  EditorState s = base();
  EXPECT_EQ(s.end_drag(), std::nullopt);
  s.begin_drag();
  s.apply({C::SelectNote{0, 0}});
  EXPECT_EQ(s.end_drag(), std::nullopt);
  EXPECT_FALSE(s.drag_origin);

  // Changed and changed back: no step either.
  s.begin_drag();
  s.apply({C::AdjustTempo{5.f}});
  s.apply({C::AdjustTempo{-5.f}});
  EXPECT_EQ(s.end_drag(), std::nullopt);
  EXPECT_TRUE(s.undo_stack.empty());
}

// Changes inside an open gesture leave redo alone; the commit clears it. A gesture that ends
// without a change therefore costs the user no redo entries.
TEST(EditorState, DragKeepsRedoUntilItCommits) {
  EditorState s = base();
  s.apply({C::AdjustTempo{1.f}});
  s.undo();
  s.begin_drag();
  s.apply({C::ToggleDelay{}});
  EXPECT_EQ(s.redo_stack.size(), 1u);
  EXPECT_EQ(s.end_drag(), "drag committed");
  EXPECT_TRUE(s.redo_stack.empty());
}

// An undo in mid-gesture would swap the score under the snapshot that end_drag compares with. Both
// calls refuse instead, and after the commit one undo returns to the score from before the
// recorded note, at 130 bpm.
TEST(EditorState, UndoAndRedoDoNothingWhileAGestureIsOpen) {
  EditorState s = base();
  s.apply({C::AdjustTempo{10.f}});  // 130
  s.apply({C::AdjustTempo{10.f}});  // 140
  s.undo();                         // 130, one redo
  const Score before_take = s.score;
  s.begin_drag();
  s.apply({C::RecordNote{72, 80, 0.f, 1.f, 0}});
  EXPECT_EQ(s.undo(), std::nullopt);
  EXPECT_EQ(s.redo(), std::nullopt);
  EXPECT_EQ(s.score.tracks[0].notes.size(), 4u);
  EXPECT_EQ(s.undo_stack.size(), 1u);
  EXPECT_EQ(s.redo_stack.size(), 1u);
  EXPECT_EQ(s.end_drag(), "drag committed");
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score, before_take);
}

// Both indices of the selection are checked before the note is read. A stale selection gives
// nullopt and leaves the clipboard from the earlier copy in place.
TEST(EditorState, CopySelected) {
  EditorState s = base();
  EXPECT_EQ(s.copy_selected(), std::nullopt);
  s.selected = NoteRef{1, 0};
  EXPECT_EQ(s.copy_selected(), "copy · 1 nota");
  EXPECT_EQ(s.clipboard, (std::vector{n(36, 0, 2, 90)}));
  s.selected = NoteRef{1, 1};  // past the notes
  EXPECT_EQ(s.copy_selected(), std::nullopt);
  s.selected = NoteRef{5, 0};  // past the tracks
  EXPECT_EQ(s.copy_selected(), std::nullopt);
  EXPECT_EQ(s.clipboard, (std::vector{n(36, 0, 2, 90)}));
}

// Starts at Triplet so that the two steps cross the point where the cycle wraps round.
TEST(EditorState, CycleSnap) {
  EditorState s = base();
  s.snap = SnapMode::Triplet;
  EXPECT_EQ(s.cycle_snap(), "snap · free");
  EXPECT_EQ(s.snap, SnapMode::Free);
  EXPECT_EQ(s.cycle_snap(), "snap · 1/1");
  EXPECT_EQ(s.snap, SnapMode::Beat);
}

// A region needs a start of 0 or more, an end after the start and finite bounds. The status rounds
// to one digit but the stored region does not: 0.25 and 4.75 are exact ties, printed as 0.2 and
// 4.8.
TEST(EditorState, LoopRegion) {
  struct Case {
    const char* name;
    LoopRegion region;
    std::optional<std::string> status;
  };
  const Case cases[] = {
      {"whole range", {0.f, 16.f}, "loop · [0.0, 16.0)"},
      {"ties to even", {0.25f, 4.75f}, "loop · [0.2, 4.8)"},
      {"empty", {4.f, 4.f}, std::nullopt},
      {"negative start", {-1.f, 2.f}, std::nullopt},
      {"reversed", {3.f, 2.f}, std::nullopt},
      {"NaN start", {kNaN, 2.f}, std::nullopt},
      {"NaN end", {0.f, kNaN}, std::nullopt},
      {"infinite end", {0.f, std::numeric_limits<float>::infinity()}, std::nullopt},
  };
  for (const Case& c : cases) {
    EditorState s = base();
    s.loop_region = LoopRegion{1.f, 2.f};
    EXPECT_EQ(s.set_loop_region(c.region), c.status) << c.name;
    // The expected region follows from the expected status: with a status the new region must be
    // stored unrounded, without one the region set before the call must survive.
    const LoopRegion kept{1.f, 2.f};
    EXPECT_EQ(s.loop_region, c.status ? c.region : kept) << c.name;
  }
  EditorState s = base();
  // Negative zero compares equal to 0 and so passes the range check, but it is stored as +0;
  // otherwise its sign would show up in the text.
  EXPECT_EQ(s.set_loop_region(LoopRegion{-0.f, 1.f}), "loop · [0.0, 1.0)");
  EXPECT_FALSE(std::signbit(s.loop_region->start));
  EXPECT_EQ(s.set_loop_region(std::nullopt), "loop off");
  EXPECT_FALSE(s.loop_region);
}

// Switching on stores the 4 of 4/4 rather than a flag, and switching off empties the optional.
TEST(EditorState, ToggleMetronome) {
  EditorState s = base();
  EXPECT_EQ(s.toggle_metronome(), "metrónomo on · 4/4");
  EXPECT_EQ(s.metronome, 4);
  EXPECT_EQ(s.toggle_metronome(), "metrónomo off");
  EXPECT_FALSE(s.metronome);
}

// A score whose track 2 holds a clip of a million samples (about 23 s at 44.1 kHz).
EditorState with_long_clip(std::vector<float> samples) {
  EditorState s = base();
  // The clip is put straight into the score without a command, so the test starts with both stacks
  // empty.
  s.score.tracks[2].audio = AudioClip{.sample_rate = 44100, .samples = Samples(std::move(samples))};
  return s;
}

// Returns the address of the first sample, so equal results mean shared storage and not just equal
// values. The score must have a third track with a clip.
const float* clip_storage(const Score& score) {
  return score.tracks[2].audio->samples.begin();
}

// Snapshots copy the score but share the clip's samples. A million floats take about 4 MB, so a
// hundred separate copies would need about 400 MB.
TEST(EditorState, SnapshotsShareClipStorageAndStillRestoreValues) {
  std::vector<float> ramp(1'000'000);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<float>(i % 1000) / 1000.f;
  EditorState s = with_long_clip(ramp);
  const float* storage = clip_storage(s.score);

  std::vector<Score> after;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(s.apply(add_at(i)));
    after.push_back(s.score);
  }
  ASSERT_EQ(s.undo_stack.size(), 100u);
  for (const Score& snapshot : s.undo_stack)
    EXPECT_EQ(clip_storage(snapshot), storage);

  // Equal samples in new storage are no change (tried on a copy, which shares everything);
  // one changed sample is.
  EditorState copy = s;
  // An open gesture lets the test edit the score directly and still have end_drag judge whether it
  // changed.
  copy.begin_drag();
  copy.score.tracks[2].audio->samples = Samples(ramp);
  EXPECT_EQ(copy.end_drag(), std::nullopt);
  s.begin_drag();
  std::vector<float> changed = ramp;
  // The ramp runs from 0 to 0.999, so the value 2 marks the edited clip in the checks below.
  changed[500'000] = 2.f;
  s.score.tracks[2].audio->samples = Samples(changed);
  EXPECT_EQ(s.end_drag(), "drag committed");
  // The stack was already full, so the commit dropped its oldest entry, the score without added
  // notes, to make room for after[99].
  EXPECT_EQ(s.undo_stack.size(), 100u);
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score, after.back());
  EXPECT_EQ(clip_storage(s.score), storage);
  EXPECT_EQ(s.redo_stack.back().tracks[2].audio->samples.to_vector(), changed);
  EXPECT_EQ(s.score.tracks[2].audio->samples.to_vector(), ramp);

  // The undo stack now holds after[0] to after[98]. Stopping at i = 1 leaves one entry, and the
  // redo further down moves from after[1] to after[2].
  for (int i = 98; i >= 1; --i) {
    ASSERT_EQ(s.undo(), "undo");
    ASSERT_EQ(s.score, after[static_cast<std::size_t>(i)]);
  }
  // One redo entry holds the edited clip, recognised by its marker value; the others must still
  // point at the first storage.
  for (const Score& snapshot : s.redo_stack)
    EXPECT_TRUE(snapshot.tracks[2].audio->samples[500'000] == 2.f ||
                clip_storage(snapshot) == storage);
  EXPECT_EQ(s.redo(), "redo");
  EXPECT_EQ(s.score, after[2]);
}

// NaN is unequal to itself, so a plain float comparison would report this score as changed even
// against its own copy. Selecting or snapping would then push a step and clear redo.
TEST(EditorState, ANanSampleDoesNotMakeEveryCommandAnUndoStep) {
  std::vector<float> samples(4096, 0.25f);
  samples[100] = kNaN;
  EditorState s = with_long_clip(samples);
  s.apply({C::AdjustTempo{1.f}});
  s.undo();
  ASSERT_EQ(s.redo_stack.size(), 1u);

  EXPECT_EQ(s.apply({C::SelectNote{0, 1}}), "selected · pista 0 · nota #1");
  EXPECT_EQ(s.apply({C::SetSnap{SnapMode::Half}}), "snap · 1/2");
  // A move by zero answers with a status but leaves the score as it was, so a status alone does
  // not mean an undo step.
  EXPECT_EQ(s.apply({C::MoveSelected{0.f, 0}}), "moved · pista 0 · beat 1 · midi 64");
  EXPECT_TRUE(s.undo_stack.empty());
  EXPECT_EQ(s.redo_stack.size(), 1u);  // redo survives
  s.begin_drag();
  EXPECT_EQ(s.end_drag(), std::nullopt);

  // A real change must still be seen next to the NaN: the tempo goes to 122 and undo brings back
  // 120.
  EXPECT_TRUE(s.apply({C::AdjustTempo{2.f}}));
  EXPECT_EQ(s.undo_stack.size(), 1u);
  EXPECT_TRUE(s.redo_stack.empty());
  EXPECT_EQ(s.undo(), "undo");
  EXPECT_EQ(s.score.tempo_bpm, 120.f);
  EXPECT_TRUE(std::isnan(s.score.tracks[2].audio->samples[100]));
}

TEST(EditorState, ASignChangeOfZeroIsAChange) {
  EditorState s = base();
  s.score.tracks[0].volume = -0.f;  // as a hand-made score might hold it
  EXPECT_EQ(s.apply({C::AdjustTrackVolume{0.5f, 0}}), "pista 0 · vol 0.50");
  EXPECT_EQ(s.undo(), "undo");
  // Undo must return the volume with its sign. An equality check against 0 could not tell -0 from
  // +0, hence signbit.
  EXPECT_TRUE(std::signbit(s.score.tracks[0].volume));
}

}  // namespace

}  // namespace korin_editor_core::testing
