/*
 * Applies edit commands to a score and keeps undo and redo as stacks of whole-score snapshots.
 * Outside a gesture, an apply that changes the score pushes the earlier score and clears redo.
 * Between begin_drag and end_drag nothing is recorded, and end_drag then pushes one snapshot for
 * the whole gesture. Undo and redo move the current score onto one stack and take the top of the
 * other. Snap, loop region, metronome and clipboard are set directly and make no undo step.
 */
#include "korin_editor_core/editor_state.hpp"

#include <fmt/format.h>

#include <utility>

#include "apply_rules.hpp"
#include "apply_texts.hpp"
#include "plat/num/fixed.hpp"
#include "same_score.hpp"

namespace korin_editor_core {

using korin_core::Score;
using korin_core::Track;
using plat::num::Fixed;

namespace {

constexpr std::uint8_t kMetronomeBeatsPerBar = 4;

// Keeps at most kUndoLimit snapshots, dropping the oldest.
void push_snapshot(std::vector<Score>& stack, Score snapshot) {
  // Trimming to kUndoLimit - 1 first makes room, so the push below ends at exactly the limit.
  if (stack.size() >= kUndoLimit)
    stack.erase(stack.begin(), stack.end() - static_cast<std::ptrdiff_t>(kUndoLimit - 1));
  stack.push_back(std::move(snapshot));
}

}  // namespace

EditorState EditorState::with_score(Score score) {
  EditorState s;
  s.score = std::move(score);
  if (s.score.tracks.empty())
    s.score.add_track(Track{.name = fmt::format(texts::kNewTrackName, 1)});
  // Counted after the default track is added: an empty score ends with one track and number 2, a
  // score of three tracks gets 4.
  s.next_track_number = s.score.tracks.size() + 1;
  return s;
}

EditorState EditorState::make(float tempo_bpm) {
  return with_score(Score{.tempo_bpm = tempo_bpm});
}

std::optional<std::string> EditorState::apply(const EditCommand& command) {
  // Inside a gesture end_drag records the whole of it.
  if (drag_origin) return apply_internal(command);
  Score before = score;  // cheap: clip samples are shared, not copied
  auto status = apply_internal(command);
  // The score decides, not the status: a command that answers with a text but changes nothing
  // leaves both stacks as they were.
  if (!same_score(before, score)) {
    push_snapshot(undo_stack, std::move(before));
    redo_stack.clear();
  }
  return status;
}

// Inert during a gesture: undoing part of it would leave end_drag to record, and then wipe,
// a history that no longer matches the score.
std::optional<std::string> EditorState::undo() {
  if (drag_origin || undo_stack.empty()) return std::nullopt;
  redo_stack.push_back(std::move(score));
  score = std::move(undo_stack.back());
  undo_stack.pop_back();
  // The selection is a pair of indexes into the score just replaced, and they may not fit the
  // restored one.
  selected.reset();
  return texts::kUndo;
}

std::optional<std::string> EditorState::redo() {
  if (drag_origin || redo_stack.empty()) return std::nullopt;
  undo_stack.push_back(std::move(score));
  score = std::move(redo_stack.back());
  redo_stack.pop_back();
  selected.reset();
  return texts::kRedo;
}

void EditorState::begin_drag() {
  // A repeated begin_drag keeps the first origin, so the undo step still reaches back to the start
  // of the gesture.
  if (!drag_origin) drag_origin = score;
}

std::optional<std::string> EditorState::end_drag() {
  // The gesture is closed before any return, so a drag that changed nothing still lets apply, undo
  // and redo work normally again.
  auto origin = std::exchange(drag_origin, std::nullopt);
  if (!origin || same_score(*origin, score)) return std::nullopt;
  push_snapshot(undo_stack, std::move(*origin));
  redo_stack.clear();
  return texts::kDragCommitted;
}

std::optional<std::string> EditorState::copy_selected() {
  const auto at = detail::valid_selection(*this);
  if (!at) return std::nullopt;
  const korin_core::ScoreNote& n = detail::note_at(*this, *at);
  // The copied note starts at 0 rather than at its place in the track, and it replaces whatever
  // the clipboard held.
  clipboard = {korin_core::ScoreNote{n.pitch, 0.f, n.duration, n.velocity}};
  return texts::kCopy;
}

std::string EditorState::cycle_snap() {
  snap = next_snap(snap);
  return fmt::format(texts::kSnap, snap_name(snap));
}

std::optional<std::string> EditorState::set_loop_region(std::optional<LoopRegion> region) {
  if (!region) {
    loop_region.reset();
    return texts::kLoopOff;
  }
  const auto [start, end] = *region;
  // Refuses empty and reversed regions as well as a negative start. A refusal leaves the previous
  // loop region in place.
  if (!detail::finite(start, end) || start < 0.f || !(start < end)) return std::nullopt;
  loop_region = LoopRegion{detail::at_least_zero(start), end};
  return fmt::format(texts::kLoop, Fixed{loop_region->start}, Fixed{end});
}

std::string EditorState::toggle_metronome() {
  if (metronome) {
    metronome.reset();
    return texts::kMetronomeOff;
  }
  metronome = kMetronomeBeatsPerBar;
  return fmt::format(texts::kMetronomeOn, unsigned{kMetronomeBeatsPerBar});
}

}  // namespace korin_editor_core
