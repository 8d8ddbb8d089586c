// The editable score behind the piano roll: the working score, the editing context that is not
// music (selection, active track, clipboard, snap, loop, metronome, save path) and whole-score
// undo and redo. In memory only; used on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korin_core/score.hpp"
#include "korin_editor_core/edit_command.hpp"
#include "korin_editor_core/snap.hpp"

namespace korin_editor_core {

// A note by position. Not re-checked when the score changes: every command checks it first.
struct NoteRef {
  std::size_t track = 0;
  std::size_t note = 0;
  bool operator==(const NoteRef&) const = default;
};

// Playback loop in beats; stored only with 0 ≤ start < end.
struct LoopRegion {
  float start = 0.f;
  float end = 0.f;
  bool operator==(const LoopRegion&) const = default;
};

// Snapshots kept for undo; the oldest goes first.
inline constexpr std::size_t kUndoLimit = 100;

struct EditorState {
  std::optional<NoteRef> selected;
  korin_core::Score score;
  std::vector<korin_core::Score> undo_stack;       // before each change, oldest first
  std::vector<korin_core::Score> redo_stack;       // undone, most recent last
  std::vector<korin_core::ScoreNote> clipboard;    // starts relative to 0
  std::optional<std::filesystem::path> save_path;  // set and read by the application only
  std::optional<korin_core::Score> drag_origin;    // present exactly while a gesture is open
  std::size_t active_track = 0;                    // the track of track-less commands
  std::size_t next_track_number = 1;               // for the name of the next added track
  std::optional<LoopRegion> loop_region;
  std::optional<std::uint8_t> metronome;  // beats per bar; none: off
  bool snap_to_key = false;
  SnapMode snap = SnapMode::Beat;

  // Takes the score, adding "track 1" when it has no tracks; next_track_number = tracks + 1.
  static EditorState with_score(korin_core::Score score);

  // An empty score at the tempo with the single track "track 1".
  static EditorState make(float tempo_bpm);

  // Runs the command; outside a drag, a command that changes the score (bit for bit) pushes
  // the score before it as one undo step (at most kUndoLimit kept) and clears redo. The status
  // text, or none when the command was refused: it then changed nothing (DeleteSelected and
  // Cut still drop a stale selection). A payload or result that is not finite is refused.
  std::optional<std::string> apply(const EditCommand& command);

  // "undo"/"redo": swaps in the newest snapshot and clears the selection. None, and no change,
  // when the stack is empty or while a drag or live take is open.
  std::optional<std::string> undo();
  std::optional<std::string> redo();

  // Opens a gesture (a pointer drag or a live take) that becomes one undo step; inside an open
  // one it does nothing, so the first snapshot stays.
  void begin_drag();

  // Closes the gesture: "drag committed" when the score changed, pushed as one undo step.
  std::optional<std::string> end_drag();

  // "copy · 1 nota": the clipboard becomes the selected note moved to start 0. None, and no
  // change, without a valid selection.
  std::optional<std::string> copy_selected();

  // "snap · {}" with the next mode's name.
  std::string cycle_snap();

  // A finite 0 ≤ start < end is stored ("loop · [start, end)"); no region clears it ("loop
  // off"); any other region changes nothing and gives none.
  std::optional<std::string> set_loop_region(std::optional<LoopRegion> region);

  // Off → on at 4 beats per bar ("metrónomo on · 4/4"); on → off ("metrónomo off").
  std::string toggle_metronome();

  // Runs one command without touching the undo history; only apply calls it.
  std::optional<std::string> apply_internal(const EditCommand& command);
};

}  // namespace korin_editor_core
