// Commands that create, select, move, resize, copy and record notes.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "apply_rules.hpp"
#include "apply_texts.hpp"
#include "plat/num/fixed.hpp"

namespace korin_editor_core::detail {

using korin_core::Pitch;
using korin_core::ScoreNote;
using korin_core::Track;
using plat::num::Fixed;

namespace {

// This is the highest MIDI note number and is itself allowed, so the pitch checks below refuse 128
// and up.
constexpr std::uint8_t kTopPitch = 127;
constexpr float kAddedDuration = 1.f;
constexpr std::uint8_t kAddedVelocity = 96;
// Shortest length a resize to an absolute duration can give. It is half of kResizeByMin, so the
// two resize commands stop at different lengths.
constexpr float kResizeToMin = 0.125f;
constexpr float kResizeByMin = 0.25f;
constexpr float kMaxDuration = 16.f;
// Keeps a recorded note audible in length even when its key was pressed and released with a
// duration of zero.
constexpr float kRecordedMinDuration = 0.02f;

unsigned midi(Pitch p) {
  return p.number;
}

}  // namespace

// Places a new note of fixed length and velocity on the target track, so the result depends on the
// active track and on both snap settings. The beat is snapped before it is held to zero, so a
// snapped beat of -0.25 starts the note at 0 instead of refusing it.
Status run(EditorState& s, const EditCommand::AddNote& c) {
  if (c.pitch > kTopPitch || !finite(c.beat)) return std::nullopt;
  const auto track = target_track(s);
  if (!track) return std::nullopt;
  const float start = at_least_zero(snapped(c.beat, s.snap));
  // The result is checked again because at_least_zero lets NaN and positive infinity through, and
  // add_and_select expects a finite note.
  if (!finite(start)) return std::nullopt;
  const Pitch pitch = key_snapped(s, Pitch{c.pitch});
  add_and_select(s, *track, ScoreNote::make(pitch, start, kAddedDuration, kAddedVelocity));
  return fmt::format(texts::kAdded, *track, Fixed{start}, midi(pitch));
}

// Deletes by explicit track and note index, whatever is selected. The removal comes first, so a
// refused one leaves the selection as it was.
Status run(EditorState& s, const EditCommand::DeleteNote& c) {
  if (c.track >= s.score.tracks.size()) return std::nullopt;
  Track& t = s.score.tracks[c.track];
  if (!t.remove(c.note)) return std::nullopt;
  if (s.selected && s.selected->track == c.track) {
    if (s.selected->note == c.note) {
      s.selected.reset();
    } else if (s.selected->note > c.note) {
      // Later notes slide down one place after a removal. With note 5 selected, deleting note 3
      // makes the selection 4, deleting note 5 clears it, and deleting note 7 leaves it alone.
      --s.selected->note;
    }
  }
  return fmt::format(texts::kDeletedNote, c.track, c.note);
}

// The active track is left unchanged, so selecting a note does not redirect where AddNote and
// Paste put theirs.
Status run(EditorState& s, const EditCommand::SelectNote& c) {
  if (c.track >= s.score.tracks.size() || c.note >= s.score.tracks[c.track].notes.size())
    return std::nullopt;
  s.selected = NoteRef{c.track, c.note};
  return fmt::format(texts::kSelected, c.track, c.note);
}

// Shifts the selected note by a relative amount. The snap is applied to the resulting start, not
// to the delta, so a move in pitch alone also passes the start through the snap.
Status run(EditorState& s, const EditCommand::MoveSelected& c) {
  const auto at = valid_selection(s);
  if (!at || !finite(c.delta_beats)) return std::nullopt;
  const ScoreNote old = note_at(s, *at);
  // Refused below 0 rather than clamped: the note keeps its shape against the grid.
  const float start = snapped(old.start + c.delta_beats, s.snap);
  if (!finite(start) || start < 0.f) return std::nullopt;
  // With a pitch delta of 0 the old pitch is kept as it is, even when it lies outside the key in
  // force.
  Pitch pitch = old.pitch;
  if (c.delta_pitch != 0) {
    if (key_snap_in_force(s)) {
      // While key snapping is in force the delta is handed over as steps of the scale, not
      // semitones. When no such step exists the whole move is refused, its time shift included.
      const auto stepped = s.score.key->step_in_scale(old.pitch, c.delta_pitch);
      if (!stepped) return std::nullopt;
      pitch = *stepped;
    } else {
      // The sum is made in 64 bits and checked before it is narrowed. 120 + 200 gives 320 and is
      // refused; narrowed first, it would wrap to 64 and pass the check.
      const std::int64_t n = std::int64_t{old.pitch.number} + c.delta_pitch;
      if (n < 0 || n > kTopPitch) return std::nullopt;
      pitch = Pitch{static_cast<std::uint8_t>(n)};
    }
  }
  if (!reinsert(s, *at, ScoreNote::make(pitch, start, old.duration, old.velocity)))
    return std::nullopt;
  return fmt::format(texts::kMoved, at->track, Fixed{start}, midi(pitch));
}

// Unlike MoveSelected, this takes an absolute beat and pitch. A start below zero is held at 0
// instead of being refused, and the pitch goes to the key's nearest instead of stepping through
// the scale.
Status run(EditorState& s, const EditCommand::DragSelectedTo& c) {
  const auto at = valid_selection(s);
  if (!at || c.pitch > kTopPitch || !finite(c.beat)) return std::nullopt;
  const ScoreNote old = note_at(s, *at);
  // There is no separate finiteness check on the snapped start here, because reinsert refuses a
  // note whose start is not finite.
  const float start = at_least_zero(snapped(c.beat, s.snap));
  const Pitch pitch = key_snapped(s, Pitch{c.pitch});
  const ScoreNote moved = ScoreNote::make(pitch, start, old.duration, old.velocity);
  // A drag ending where it began changes nothing and so records no undo step.
  if (moved == old || !reinsert(s, *at, moved)) return std::nullopt;
  return fmt::format(texts::kDragged, at->track, Fixed{start}, midi(pitch));
}

namespace {

// The selected note with a new duration; false, and no change, when it is not finite or
// within epsilon of the old one.
bool resize(EditorState& s, NoteRef at, float duration) {
  // Taken by value, so the old pitch, start and velocity do not depend on the track's storage
  // while reinsert changes it.
  const ScoreNote old = note_at(s, at);
  if (!finite(duration) || unchanged(duration, old.duration)) return false;
  return reinsert(s, at, ScoreNote::make(old.pitch, old.start, duration, old.velocity));
}

}  // namespace

Status run(EditorState& s, const EditCommand::ResizeSelectedTo& c) {
  const auto at = valid_selection(s);
  if (!at || !finite(c.duration)) return std::nullopt;
  // The limits are applied after the snap, so they hold whatever the grid gives: a snapped length
  // of 0 becomes 0.125 and one of 20 becomes 16. The result can therefore lie off the grid.
  const float duration = clamped(snapped(c.duration, s.snap), kResizeToMin, kMaxDuration);
  if (!resize(s, *at, duration)) return std::nullopt;
  return fmt::format(texts::kDragResized, at->track, Fixed{duration});
}

// Adds the delta to the current length and snaps the sum, so the new length lands on the grid even
// if the old one did not, unless a limit overrides it. A note already at 0.25 whose snapped sum is
// 0.25 or less stays there, and resize then reports no change.
Status run(EditorState& s, const EditCommand::ResizeSelectedBy& c) {
  const auto at = valid_selection(s);
  if (!at || !finite(c.delta)) return std::nullopt;
  const float old = note_at(s, *at).duration;
  const float duration = clamped(snapped(old + c.delta, s.snap), kResizeByMin, kMaxDuration);
  if (!resize(s, *at, duration)) return std::nullopt;
  return fmt::format(texts::kResized, at->track, Fixed{duration});
}

Status run(EditorState& s, const EditCommand::DeleteSelected&) {
  // The selection goes first, so a stale one is dropped even when nothing can be deleted.
  const auto at = valid_selection(s);
  // The copy in `at` outlives this reset and still names the note to remove.
  s.selected.reset();
  if (!at) return std::nullopt;
  s.score.tracks[at->track].remove(at->note);
  return fmt::format(texts::kDeletedNote, at->track, at->note);
}

Status run(EditorState& s, const EditCommand::AdjustSelectedVelocity& c) {
  const auto at = valid_selection(s);
  if (!at) return std::nullopt;
  const ScoreNote old = note_at(s, *at);
  // Added in 64 bits and held to 1..127 before narrowing, so a large delta cannot wrap. 120 + 20
  // gives 127, and a further increase is then refused as no change. The floor is 1 because MIDI
  // treats a note-on with velocity 0 as a note-off.
  const auto velocity = std::clamp<std::int64_t>(std::int64_t{old.velocity} + c.delta, 1, 127);
  if (velocity == old.velocity) return std::nullopt;
  const auto v = static_cast<std::uint8_t>(velocity);
  if (!reinsert(s, *at, ScoreNote::make(old.pitch, old.start, old.duration, v)))
    return std::nullopt;
  return fmt::format(texts::kVelocity, unsigned{v}, at->track);
}

Status run(EditorState& s, const EditCommand::Copy&) {
  return s.copy_selected();
}

Status run(EditorState& s, const EditCommand::Cut&) {
  // As with DeleteSelected, a stale selection is dropped even when the cut is refused.
  if (!s.copy_selected()) {
    s.selected.reset();
    return std::nullopt;
  }
  // Copied out before the reset below. Reading the optional relies on copy_selected having
  // succeeded only with a valid selection.
  const NoteRef at = *s.selected;
  s.selected.reset();
  s.score.tracks[at.track].remove(at.note);
  return texts::kCut;
}

// Pastes onto the target track, which need not be the one the notes were copied from. Each
// clipboard start is shifted by the snapped beat: starts of 0 and 1.5 pasted at 4 land at 4 and
// 5.5. Pitches are kept without key snapping.
Status run(EditorState& s, const EditCommand::Paste& c) {
  const auto track = target_track(s);
  // The empty check also protects pasted.front() further down, which needs at least one note.
  if (!track || s.clipboard.empty() || !finite(c.beat)) return std::nullopt;
  const float offset = at_least_zero(snapped(c.beat, s.snap));
  if (!finite(offset)) return std::nullopt;
  // All the notes are built and checked here before the track is touched, so one that is not
  // finite refuses the paste with nothing half added.
  std::vector<ScoreNote> pasted;
  for (const ScoreNote& n : s.clipboard) {
    const ScoreNote note =
        ScoreNote::make(n.pitch, at_least_zero(n.start + offset), n.duration, n.velocity);
    if (!finite(note.start, note.duration)) return std::nullopt;  // all or nothing
    pasted.push_back(note);
  }
  Track& t = s.score.tracks[*track];
  // The first pasted note is selected (or an equal one before it); each later one landing at or
  // before it moves it up.
  std::size_t first = t.add(pasted.front());
  // For example, if the first note sits at 3 and the next lands at 2, the first is now at 4; one
  // landing at 5 after that leaves it there.
  for (std::size_t i = 1; i < pasted.size(); ++i)
    if (t.add(pasted[i]) <= first) ++first;
  s.selected = NoteRef{*track, first_equal(t, first)};
  return fmt::format(texts::kPasted, s.clipboard.size(), Fixed{offset});
}

// The copy starts exactly where the original ends, with no snap: start 2 and duration 1.5 give
// 3.5. It stays on the original's track, and since the selection moves to it, repeating the
// command lays copies end to end.
Status run(EditorState& s, const EditCommand::DuplicateSelected&) {
  const auto at = valid_selection(s);
  if (!at) return std::nullopt;
  const ScoreNote old = note_at(s, *at);
  const ScoreNote copy =
      ScoreNote::make(old.pitch, old.start + old.duration, old.duration, old.velocity);
  // The sum of two finite floats can still overflow to infinity.
  if (!finite(copy.start, copy.duration)) return std::nullopt;
  add_and_select(s, at->track, copy);
  return fmt::format(texts::kDuplicated, at->track);
}

// Stores a played note on the track the command names, applying neither the grid nor the key snap,
// so timing and pitch stay as played.
Status run(EditorState& s, const EditCommand::RecordNote& c) {
  if (c.pitch > kTopPitch || c.track >= s.score.tracks.size() || !finite(c.beat, c.duration))
    return std::nullopt;
  const ScoreNote note = ScoreNote::make(Pitch{c.pitch}, at_least_zero(c.beat),
                                         std::max(c.duration, kRecordedMinDuration), c.velocity);
  const std::size_t place = s.score.tracks[c.track].add(note);
  // The selection stays on the note the user picked, which moves up when the take lands
  // at or before it.
  if (s.selected && s.selected->track == c.track && place <= s.selected->note) ++s.selected->note;
  // The text shows the beat as received, before at_least_zero was applied to the stored start.
  return fmt::format(texts::kRecorded, c.track, unsigned{c.pitch}, Fixed{c.beat});
}

}  // namespace korin_editor_core::detail
