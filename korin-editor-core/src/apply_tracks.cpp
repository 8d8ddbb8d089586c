// Commands on tracks and their mix: the active track, adding and deleting tracks, volume, pan,
// mute, solo and visibility.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "apply_rules.hpp"
#include "apply_texts.hpp"
#include "plat/num/fixed.hpp"

namespace korin_editor_core::detail {

using korin_core::Track;
using plat::num::Fixed;

namespace {

// Affects the text only: a pan of 0.04 is shown as centre but stored as 0.04.
constexpr float kCentreBelow = 0.05f;

const char* on_off(bool on) {
  return on ? texts::kOn : texts::kOff;
}

// Turns a pan of -1..1 into a side and a percentage: -0.3 gives L30 and 0.5 gives R50. The sign is
// dropped on the left because the letter already carries it.
std::string pan_text(float pan) {
  if (std::fabs(pan) < kCentreBelow) return texts::kPanCentre;
  if (pan < 0.f) return fmt::format(texts::kPanLeft, Fixed{std::fabs(pan) * 100.f});
  return fmt::format(texts::kPanRight, Fixed{pan * 100.f});
}

// Shared by the command that names a track and the one for the active track. An index past the end
// gives a null track and is refused.
Status adjust_volume(EditorState& s, std::size_t index, float delta) {
  Track* t = track_at(s, index);
  if (!t || !finite(delta)) return std::nullopt;
  // 1.4 + 0.3 stops at 1.5. Once at a limit, a further push the same way is refused below as
  // unchanged, so it yields no status.
  const float volume = clamped(t->volume + delta, 0.f, kMaxVolume);
  if (!finite(volume) || unchanged(volume, t->volume)) return std::nullopt;
  t->volume = volume;
  return fmt::format(texts::kVolume, index, Fixed{volume});
}

Status adjust_pan(EditorState& s, std::size_t index, float delta) {
  Track* t = track_at(s, index);
  if (!t || !finite(delta)) return std::nullopt;
  // Same pattern as the volume, with -1 as full left and 1 as full right.
  const float pan = clamped(t->pan + delta, -1.f, 1.f);
  if (!finite(pan) || unchanged(pan, t->pan)) return std::nullopt;
  t->pan = pan;
  return fmt::format(texts::kPan, index, pan_text(pan));
}

// Flips only this track's flag; mute and solo are stored separately, and neither toggle touches
// the other.
Status toggle_mute(EditorState& s, std::size_t index) {
  Track* t = track_at(s, index);
  if (!t) return std::nullopt;
  t->mute = !t->mute;
  return fmt::format(texts::kMute, index, on_off(t->mute));
}

Status toggle_solo(EditorState& s, std::size_t index) {
  Track* t = track_at(s, index);
  if (!t) return std::nullopt;
  t->solo = !t->solo;
  return fmt::format(texts::kSolo, index, on_off(t->solo));
}

}  // namespace

// Selecting the track that is already active is refused. The selected note stays where it is, even
// on another track.
Status run(EditorState& s, const EditCommand::SelectTrack& c) {
  const Track* t = track_at(s, c.track);
  if (!t || c.track == s.active_track) return std::nullopt;
  s.active_track = c.track;
  return fmt::format(texts::kActiveTrack, c.track, t->name);
}

Status run(EditorState& s, const EditCommand::NextTrack&) {
  // The minimum of 1 keeps the remainder below from dividing by zero in a score without tracks.
  // The active index then becomes 0 and the text uses the placeholder name. With three tracks, 2
  // wraps to 0.
  const std::size_t count = std::max<std::size_t>(s.score.tracks.size(), 1);
  s.active_track = (s.active_track + 1) % count;
  const Track* t = track_at(s, s.active_track);
  return fmt::format(texts::kActiveTrack, s.active_track,
                     t ? t->name : std::string(texts::kNoTrackName));
}

// The name comes from a running counter, not from the track count, so deleting a track here does
// not hand its number to the next one. The new track becomes active.
Status run(EditorState& s, const EditCommand::AddTrack&) {
  std::string name = fmt::format(texts::kNewTrackName, s.next_track_number);
  ++s.next_track_number;
  s.active_track = s.score.add_track(Track{.name = name});
  return fmt::format(texts::kNewTrack, s.active_track, name);
}

Status run(EditorState& s, const EditCommand::DeleteActiveTrack&) {
  const std::size_t count = s.score.tracks.size();
  // Also covers a score with no tracks. This answers with a text while changing nothing.
  if (count < 2) return texts::kLastTrack;
  // An active index past the end counts as the last track, so the index passed to remove_track
  // exists.
  const std::size_t removed = std::min(s.active_track, count - 1);
  // The removed track is kept as a local value because its name is still needed for the text after
  // it has left the score.
  const Track gone = *s.score.remove_track(removed);
  // Past the end it follows the new last track; otherwise it now names the next one.
  if (s.active_track >= count - 1) s.active_track = count - 2;
  if (s.selected) {
    if (s.selected->track == removed) {
      s.selected.reset();
    } else if (s.selected->track > removed) {
      // Tracks after the removed one move down a place, so a selection on track 3 becomes track 2
      // when track 1 goes. Its note index still holds.
      --s.selected->track;
    }
  }
  return fmt::format(texts::kDeletedTrack, removed, gone.name);
}

Status run(EditorState& s, const EditCommand::AdjustTrackVolume& c) {
  return adjust_volume(s, c.track, c.delta);
}
// Passes the active index as it stands. If it is past the end the command is refused, unlike new
// notes, which fall back to the last track through target_track.
Status run(EditorState& s, const EditCommand::AdjustActiveVolume& c) {
  return adjust_volume(s, s.active_track, c.delta);
}

Status run(EditorState& s, const EditCommand::AdjustTrackPan& c) {
  return adjust_pan(s, c.track, c.delta);
}
Status run(EditorState& s, const EditCommand::AdjustActivePan& c) {
  return adjust_pan(s, s.active_track, c.delta);
}

Status run(EditorState& s, const EditCommand::ToggleTrackMute& c) {
  return toggle_mute(s, c.track);
}
Status run(EditorState& s, const EditCommand::ToggleActiveMute&) {
  return toggle_mute(s, s.active_track);
}

Status run(EditorState& s, const EditCommand::ToggleTrackSolo& c) {
  return toggle_solo(s, c.track);
}
Status run(EditorState& s, const EditCommand::ToggleActiveSolo&) {
  return toggle_solo(s, s.active_track);
}

// Changes the visible flag alone, leaving the track's mix, the active track and the selection as
// they are.
Status run(EditorState& s, const EditCommand::ToggleTrackVisible& c) {
  Track* t = track_at(s, c.track);
  if (!t) return std::nullopt;
  t->visible = !t->visible;
  return fmt::format(texts::kVisibility, c.track, t->visible ? texts::kShown : texts::kHidden);
}

}  // namespace korin_editor_core::detail
