/*
 * Builds short display texts for the key, effects and automation lanes of a score, and finds a
 * note by its values. The wording comes from the formats and tables in describe_texts.hpp. An
 * effect's leading number is first looked up by name and printed as a number when no name is near.
 * The functions keep no state and only read their arguments, and an absent optional gives a fixed
 * word.
 */
#include "korin_editor_core/describe.hpp"

#include <fmt/format.h>

#include <cmath>

#include "describe_texts.hpp"
#include "plat/num/fixed.hpp"

namespace korin_editor_core::describe {

using korin_core::Scale;
using plat::num::Fixed;

// A mode outside the table reads as "?" instead of indexing past the array.
std::string_view shown_name(KeyMode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return i < texts::kKeyModeNames.size() ? texts::kKeyModeNames[i] : "?";
}

Scale scale(KeyMode mode, korin_core::PitchClass root) {
  switch (mode) {
    case KeyMode::Minor:
      return Scale::natural_minor(root);
    case KeyMode::Pentatonic:
      return Scale::pentatonic_major(root);
    case KeyMode::Major:
      break;
  }
  // Major and a value outside the enum both end here, so there is a scale to return for any mode.
  return Scale::major(root);
}

// Works the mode out by rebuilding the candidate scales on the key's own root and comparing. A
// scale that matches neither candidate is reported as Major, so Major is also the fallback.
KeyMode classify_mode(const Scale& key) {
  if (key == Scale::natural_minor(key.root)) return KeyMode::Minor;
  if (key == Scale::pentatonic_major(key.root)) return KeyMode::Pentatonic;
  return KeyMode::Major;
}

std::string describe_key(const std::optional<Scale>& key) {
  if (!key) return texts::kNoKey;
  return fmt::format(texts::kKey, korin_core::display_name(key->root),
                     shown_name(classify_mode(*key)));
}

namespace {

template <std::size_t N>
std::optional<std::string_view> name_of(float value,
                                        const std::array<texts::NamedValue, N>& names) {
  for (const texts::NamedValue& n : names) {
    // The bound is strict: 0.2505 lies 0.0005 from 0.25 and gets its name, 0.26 gets none. A NaN
    // fails every comparison and ends up in the numeric text.
    if (std::fabs(value - n.value) < texts::kNameTolerance) return n.name;
  }
  return std::nullopt;
}

}  // namespace

std::string describe_master_delay(const std::optional<korin_core::DelayParams>& delay) {
  if (!delay) return texts::kEffectOff;
  const auto named = name_of(delay->time_beats, texts::kDelayTimeNames);
  const std::string time =
      named ? std::string(*named) : fmt::format(texts::kDelayTimeBeats, Fixed{delay->time_beats});
  return fmt::format(texts::kDelay, time, Fixed{delay->feedback}, Fixed{delay->mix});
}

std::string describe_master_reverb(const std::optional<korin_core::ReverbParams>& reverb) {
  if (!reverb) return texts::kEffectOff;
  const auto named = name_of(reverb->room_size, texts::kReverbRoomNames);
  const std::string room =
      named ? std::string(*named) : fmt::format(texts::kReverbRoomSize, Fixed{reverb->room_size});
  return fmt::format(texts::kReverb, room, Fixed{reverb->damping}, Fixed{reverb->mix});
}

std::string describe_track_automation(const korin_core::Track& track) {
  std::string out;
  const auto& vol = track.volume_automation;
  const auto& pan = track.pan_automation;
  // A lane that exists but has no points adds nothing, just like an absent one. There is no
  // separator, so three volume points and two pan points give "v3p2".
  if (vol && !vol->points.empty()) out += fmt::format(texts::kVolumePoints, vol->points.size());
  if (pan && !pan->points.empty()) out += fmt::format(texts::kPanPoints, pan->points.size());
  return out;
}

// Returns the lowest index when several notes are identical. Floats are compared exactly, so a
// note whose start or duration is NaN is not found.
std::optional<std::size_t> find_note_idx(std::span<const korin_core::ScoreNote> notes,
                                         const korin_core::ScoreNote& note) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const korin_core::ScoreNote& n = notes[i];
    if (n.start == note.start && n.duration == note.duration && n.velocity == note.velocity &&
        n.pitch == note.pitch)
      return i;
  }
  return std::nullopt;
}

}  // namespace korin_editor_core::describe
