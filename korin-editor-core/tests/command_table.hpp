// Table rows for the edit commands: a state built from a small fixture, one command, and what
// must follow (status text or none, the score, selection, active track, one undo step or none).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_editor_core/editor_state.hpp"

namespace korin_core {
// Readable failure output: tempo, key, effects and each track's notes, mix and lanes.
void PrintTo(const Score& score, std::ostream* os);
void PrintTo(const ScoreNote& note, std::ostream* os);
}  // namespace korin_core

namespace korin_editor_core {
void PrintTo(const NoteRef& ref, std::ostream* os);
}  // namespace korin_editor_core

namespace korin_editor_core::testing {

using Setup = std::function<void(EditorState&)>;
using Change = std::function<void(korin_core::Score&)>;
using Check = std::function<void(const EditorState&)>;

struct Row {
  std::string name;  // the behaviour the row pins down
  Setup setup;       // applied to base(); may be empty
  EditCommand command;
  std::optional<std::string> status;
  // The expected score is the set-up one with this change; empty means unchanged. A row with a
  // change expects exactly one undo step holding the set-up score, a row without expects none.
  Change change;
  std::optional<NoteRef> selected;
  std::size_t active = 0;
  Check also;  // further checks (snap, clipboard, signs of zero); may be empty
};

// A note of the fixture's kind: velocity 100 unless given.
korin_core::ScoreNote n(int pitch, float start, float duration = 1.f, int velocity = 100);

// Three tracks: 0 "lead" with 60@0, 64@1, 67@2; 1 "bass" with 36@0 (duration 2, velocity
// 90); 2 "pad" empty. No key, no effects, tempo 120; next_track_number 4.
EditorState base();

// Set-ups to combine in rows.
Setup select(std::size_t track, std::size_t note);
Setup active(std::size_t track);
Setup snap(SnapMode mode);
Setup key(korin_core::Scale scale, bool snap_to_key);
Setup all(std::vector<Setup> steps);

// Runs every row through EditorState::apply on a fresh fixture.
void run_rows(std::span<const Row> rows);

// The rows of each group of commands, kept in functions so one test can check together that
// every command has rows.
std::vector<Row> note_rows();
std::vector<Row> track_rows();
std::vector<Row> setting_rows();
std::vector<Row> automation_rows();

}  // namespace korin_editor_core::testing
