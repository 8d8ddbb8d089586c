/*
 * Runs table rows against the edit commands and supplies the fixture, set-up helpers and failure
 * output they need. For each row, run_rows builds a fresh state, applies the set-up, derives the
 * expected score from the result, applies the command once and compares. The set-up helpers return
 * closures, so a row can describe its state before any state exists. A separate test goes over the
 * rows without running them, to check that the commands are covered.
 */
#include "command_table.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "korin_editor_core/describe.hpp"

namespace korin_core {

// GoogleTest finds PrintTo through the namespace of its argument, so this overload has to live
// beside ScoreNote. The conversion to unsigned matters because eight-bit integers would be printed
// as characters. A fixture note reads "60@0 d1 v100".
void PrintTo(const ScoreNote& note, std::ostream* os) {
  *os << unsigned{note.pitch.number} << "@" << note.start << " d" << note.duration << " v"
      << unsigned{note.velocity};
}

void PrintTo(const Score& score, std::ostream* os) {
  using korin_editor_core::describe::describe_key;
  using korin_editor_core::describe::describe_master_delay;
  using korin_editor_core::describe::describe_master_reverb;
  *os << "{tempo " << score.tempo_bpm << ", key " << describe_key(score.key) << ", delay "
      << describe_master_delay(score.master_delay) << ", reverb "
      << describe_master_reverb(score.master_reverb);
  for (const Track& t : score.tracks) {
    *os << "\n  [" << t.name << (t.visible ? "" : " hidden") << (t.mute ? " muted" : "")
        << (t.solo ? " solo" : "") << " vol " << t.volume << " pan " << t.pan << " notes";
    for (const ScoreNote& note : t.notes) {
      *os << " ";
      PrintTo(note, os);
    }
    // The loop goes over pointers to the two optionals, so comparing addresses tells which lane is
    // being printed. A lane that is present but empty still prints its label, which sets it apart
    // from an absent one.
    for (const auto* lane : {&t.volume_automation, &t.pan_automation}) {
      if (!*lane) continue;
      *os << (lane == &t.volume_automation ? " vol-lane" : " pan-lane");
      for (const AutomationPoint& p : (*lane)->points)
        *os << " (" << p.beat << ", " << p.value << ")";
    }
    if (t.wave) *os << " wave ops " << t.wave->ops.size();
    *os << "]";
  }
  *os << "}";
}

}  // namespace korin_core

namespace korin_editor_core {

void PrintTo(const NoteRef& ref, std::ostream* os) {
  *os << "(" << ref.track << ", " << ref.note << ")";
}

}  // namespace korin_editor_core

namespace korin_editor_core::testing {

using korin_core::Pitch;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

ScoreNote n(int pitch, float start, float duration, int velocity) {
  return ScoreNote{Pitch{static_cast<std::uint8_t>(pitch)}, start, duration,
                   static_cast<std::uint8_t>(velocity)};
}

EditorState base() {
  Score score;
  score.tracks = {
      Track{.name = "lead", .notes = {n(60, 0.f), n(64, 1.f), n(67, 2.f)}},
      Track{.name = "bass", .notes = {n(36, 0.f, 2.f, 90)}},
      Track{.name = "pad"},
  };
  return EditorState::with_score(score);
}

Setup select(std::size_t track, std::size_t note) {
  return [=](EditorState& s) { s.selected = NoteRef{track, note}; };
}
Setup active(std::size_t track) {
  return [=](EditorState& s) { s.active_track = track; };
}
Setup snap(SnapMode mode) {
  return [=](EditorState& s) { s.snap = mode; };
}
Setup key(korin_core::Scale scale, bool snap_to_key) {
  return [=](EditorState& s) {
    s.score.key = scale;
    s.snap_to_key = snap_to_key;
  };
}
// Steps run in list order on the same state, so a later step overrides an earlier one that sets
// the same field.
Setup all(std::vector<Setup> steps) {
  return [steps = std::move(steps)](EditorState& s) {
    for (const Setup& step : steps)
      step(s);
  };
}

void run_rows(std::span<const Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditorState s = base();
    // Calling an empty std::function would throw, so the optional parts of a row are tested before
    // use.
    if (row.setup) row.setup(s);
    // Taken after the set-up, so the set-up's own edits are not held against the command.
    const Score before = s.score;
    Score expected = before;
    if (row.change) {
      row.change(expected);
      // Without this, a change that does nothing would demand an undo step for an unchanged score.
      // A failed assertion leaves run_rows, so the rows after it do not run.
      ASSERT_NE(expected, before) << "a row with a change must change the score";
    }

    EXPECT_EQ(s.apply(row.command), row.status);
    EXPECT_EQ(s.score, expected);
    EXPECT_EQ(s.selected, row.selected);
    EXPECT_EQ(s.active_track, row.active);
    // An assertion rather than an expectation, because back() below needs a stack that is not
    // empty.
    ASSERT_EQ(s.undo_stack.size(), row.change ? 1u : 0u) << "undo steps";
    if (row.change) {
      EXPECT_EQ(s.undo_stack.back(), before);
    }
    // The fixture starts with an empty redo stack, so this shows that apply puts nothing there.
    EXPECT_TRUE(s.redo_stack.empty());
    if (row.also) row.also(s);
  }
}

namespace {

TEST(EditCommands, EveryCommandHasAStatusRowAndEachRefusableOneARefusedRow) {
  std::set<std::size_t> with_status, refused;
  for (const auto& rows : {note_rows(), track_rows(), setting_rows(), automation_rows()}) {
    // A command is identified by the index of its alternative in the variant, so several rows for
    // one command count once in a set.
    for (const Row& row : rows)
      (row.status ? with_status : refused).insert(row.command.kind.index());
  }
  // The set holds distinct indexes, so reaching the full count means that each command has at
  // least one row with a status.
  EXPECT_EQ(with_status.size(), kEditCommandCount);
  // Commands that always answer with a status.
  const std::set<std::size_t> never_refused = {
      EditCommand::Kind(EditCommand::NextTrack{}).index(),
      EditCommand::Kind(EditCommand::AddTrack{}).index(),
      EditCommand::Kind(EditCommand::DeleteActiveTrack{}).index(),
      EditCommand::Kind(EditCommand::ToggleSnapToKey{}).index(),
      EditCommand::Kind(EditCommand::CycleKeyRoot{}).index(),
      EditCommand::Kind(EditCommand::CycleKeyMode{}).index(),
      EditCommand::Kind(EditCommand::ToggleDelay{}).index(),
      EditCommand::Kind(EditCommand::CycleDelayTime{}).index(),
      EditCommand::Kind(EditCommand::ToggleReverb{}).index(),
      EditCommand::Kind(EditCommand::CycleReverbRoom{}).index(),
  };
  for (std::size_t i = 0; i < kEditCommandCount; ++i) {
    if (!never_refused.contains(i)) {
      EXPECT_TRUE(refused.contains(i)) << "command " << i;
    }
  }
}

}  // namespace

}  // namespace korin_editor_core::testing
