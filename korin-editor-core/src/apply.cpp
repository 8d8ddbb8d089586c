/*
 * Sends a command to the run overload for its alternative; an alternative without an overload
 * fails to compile. The helpers below settle which track, pitch and note a command works on.
 * Stored indices can outlive the notes they name, so valid_selection has to come before note_at,
 * which does no check.
 */
#include <variant>

#include "apply_rules.hpp"

namespace korin_editor_core {

std::optional<std::string> EditorState::apply_internal(const EditCommand& command) {
  return std::visit([this](const auto& c) { return detail::run(*this, c); }, command.kind);
}

namespace detail {

using korin_core::Pitch;
using korin_core::ScoreNote;

bool key_snap_in_force(const EditorState& s) {
  return s.snap_to_key && s.score.key.has_value();
}

Pitch key_snapped(const EditorState& s, Pitch p) {
  return key_snap_in_force(s) ? s.score.key->nearest_in_scale(p) : p;
}

std::optional<std::size_t> target_track(const EditorState& s) {
  if (s.score.tracks.empty()) return std::nullopt;
  return std::min(s.active_track, s.score.tracks.size() - 1);
}

std::optional<NoteRef> valid_selection(const EditorState& s) {
  if (!s.selected) return std::nullopt;
  const auto [track, note] = *s.selected;
  if (track >= s.score.tracks.size() || note >= s.score.tracks[track].notes.size())
    return std::nullopt;
  return s.selected;
}

const ScoreNote& note_at(const EditorState& s, NoteRef at) {
  return s.score.tracks[at.track].notes[at.note];
}

// Steps back over identical neighbours: with equal notes at 3, 4 and 5, a note added at 5 is
// selected as 3.
std::size_t first_equal(const korin_core::Track& t, std::size_t at) {
  while (at > 0 && t.notes[at - 1] == t.notes[at])
    --at;
  return at;
}

void add_and_select(EditorState& s, std::size_t track, const ScoreNote& note) {
  korin_core::Track& t = s.score.tracks[track];
  s.selected = NoteRef{track, first_equal(t, t.add(note))};
}

bool reinsert(EditorState& s, NoteRef at, const ScoreNote& note) {
  // Tested before the removal, since a refusal afterwards would have lost the note.
  if (!finite(note.start, note.duration)) return false;
  s.score.tracks[at.track].remove(at.note);
  add_and_select(s, at.track, note);
  return true;
}

}  // namespace detail

}  // namespace korin_editor_core
