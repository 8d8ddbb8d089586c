// What every edit command shares: refusal, the selected note, the target track of new notes,
// time and key snapping, re-inserting a changed note, and the finiteness rule (a command whose
// payload or result is not finite changes nothing, so no score holds a value its file cannot).
// Each command is one `run` overload; apply_internal picks it by the command's type.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "korin_core/score.hpp"
#include "korin_editor_core/edit_command.hpp"
#include "korin_editor_core/editor_state.hpp"

namespace korin_editor_core::detail {

// A status text, or none for a refused command.
using Status = std::optional<std::string>;

// A float within this of the old value counts as unchanged.
inline constexpr float kEpsilon = 1.1920929e-7f;

template <class... F>
bool finite(F... x) {
  return (std::isfinite(x) && ...);
}

// max(x, 0) giving +0 for zero and below; NaN stays NaN for the finiteness check to refuse.
inline float at_least_zero(float x) {
  if (std::isnan(x)) return x;
  return x > 0.f ? x : 0.f;
}

// x held to lo..hi (lo ≤ hi); a zero result is +0.
inline float clamped(float x, float lo, float hi) {
  const float out = std::clamp(x, lo, hi);
  return out == 0.f ? 0.f : out;
}

inline bool unchanged(float now, float before) {
  return std::fabs(now - before) < kEpsilon;
}

// The loudest a track or a volume lane may be.
inline constexpr float kMaxVolume = 1.5f;

// The track at `index`, or null past the end.
inline korin_core::Track* track_at(EditorState& s, std::size_t index) {
  return index < s.score.tracks.size() ? &s.score.tracks[index] : nullptr;
}

// Key snapping is on and the score has a key.
bool key_snap_in_force(const EditorState& s);

// The nearest pitch of the key while key snapping is in force; the pitch itself otherwise.
korin_core::Pitch key_snapped(const EditorState& s, korin_core::Pitch p);

// The active track, or the last one when the active index is past the end; none without tracks.
std::optional<std::size_t> target_track(const EditorState& s);

// The selection when it names an existing note.
std::optional<NoteRef> valid_selection(const EditorState& s);

const korin_core::ScoreNote& note_at(const EditorState& s, NoteRef at);

// The first of the notes equal to the one at `at` that sit right before it. Equal notes share a
// start, so in a track kept in start order this is the first equal note of the whole track.
std::size_t first_equal(const korin_core::Track& t, std::size_t at);

// Adds a finite note to the track and selects the first note equal to it.
void add_and_select(EditorState& s, std::size_t track, const korin_core::ScoreNote& note);

// Replaces the note at `at` by `note`, keeping the track in start order, and selects it. False,
// and nothing changed, when the new note's start or duration is not finite.
bool reinsert(EditorState& s, NoteRef at, const korin_core::ScoreNote& note);

// Notes.
Status run(EditorState& s, const EditCommand::AddNote& c);
Status run(EditorState& s, const EditCommand::DeleteNote& c);
Status run(EditorState& s, const EditCommand::SelectNote& c);
Status run(EditorState& s, const EditCommand::MoveSelected& c);
Status run(EditorState& s, const EditCommand::DragSelectedTo& c);
Status run(EditorState& s, const EditCommand::ResizeSelectedTo& c);
Status run(EditorState& s, const EditCommand::DeleteSelected& c);
Status run(EditorState& s, const EditCommand::ResizeSelectedBy& c);
Status run(EditorState& s, const EditCommand::AdjustSelectedVelocity& c);
Status run(EditorState& s, const EditCommand::Copy& c);
Status run(EditorState& s, const EditCommand::Cut& c);
Status run(EditorState& s, const EditCommand::Paste& c);
Status run(EditorState& s, const EditCommand::DuplicateSelected& c);
Status run(EditorState& s, const EditCommand::RecordNote& c);

// Tracks and mixing.
Status run(EditorState& s, const EditCommand::SelectTrack& c);
Status run(EditorState& s, const EditCommand::NextTrack& c);
Status run(EditorState& s, const EditCommand::AddTrack& c);
Status run(EditorState& s, const EditCommand::DeleteActiveTrack& c);
Status run(EditorState& s, const EditCommand::AdjustTrackVolume& c);
Status run(EditorState& s, const EditCommand::AdjustActiveVolume& c);
Status run(EditorState& s, const EditCommand::AdjustTrackPan& c);
Status run(EditorState& s, const EditCommand::AdjustActivePan& c);
Status run(EditorState& s, const EditCommand::ToggleTrackMute& c);
Status run(EditorState& s, const EditCommand::ToggleActiveMute& c);
Status run(EditorState& s, const EditCommand::ToggleTrackSolo& c);
Status run(EditorState& s, const EditCommand::ToggleActiveSolo& c);
Status run(EditorState& s, const EditCommand::ToggleTrackVisible& c);

// Tempo, snap, key and master effects.
Status run(EditorState& s, const EditCommand::AdjustTempo& c);
Status run(EditorState& s, const EditCommand::SetSnap& c);
Status run(EditorState& s, const EditCommand::ToggleSnapToKey& c);
Status run(EditorState& s, const EditCommand::CycleKeyRoot& c);
Status run(EditorState& s, const EditCommand::CycleKeyMode& c);
Status run(EditorState& s, const EditCommand::ToggleDelay& c);
Status run(EditorState& s, const EditCommand::SetDelayTime& c);
Status run(EditorState& s, const EditCommand::CycleDelayTime& c);
Status run(EditorState& s, const EditCommand::ToggleReverb& c);
Status run(EditorState& s, const EditCommand::SetReverbRoom& c);
Status run(EditorState& s, const EditCommand::CycleReverbRoom& c);

// Automation and waveform.
Status run(EditorState& s, const EditCommand::AnchorVolumePoint& c);
Status run(EditorState& s, const EditCommand::AnchorPanPoint& c);
Status run(EditorState& s, const EditCommand::ClearAutomation& c);
Status run(EditorState& s, const EditCommand::InsertAutomationPoint& c);
Status run(EditorState& s, const EditCommand::DeleteAutomationPoint& c);
Status run(EditorState& s, const EditCommand::MoveAutomationPoint& c);
Status run(EditorState& s, const EditCommand::AddWaveOp& c);
Status run(EditorState& s, const EditCommand::ClearWave& c);

}  // namespace korin_editor_core::detail
