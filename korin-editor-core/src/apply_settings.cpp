// Commands on the tempo, the snap settings, the key and the master delay and reverb.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>

#include "apply_rules.hpp"
#include "apply_texts.hpp"
#include "korin_editor_core/describe.hpp"
#include "plat/num/fixed.hpp"

namespace korin_editor_core::detail {

using describe::KeyMode;
using korin_core::DelayParams;
using korin_core::PitchClass;
using korin_core::ReverbParams;
using korin_core::Scale;
using plat::num::Fixed;

namespace {

// Both tempo limits are inclusive, and a change beyond them stops at the limit.
constexpr float kMinTempo = 30.f;
constexpr float kMaxTempo = 300.f;

// In cycle order; SetDelayTime and SetReverbRoom pick an entry by index.
constexpr std::array<float, 5> kDelayTimes = {0.5f, 1.0f, 1.5f, 0.75f, 0.25f};
// Cycling runs 0.25, 0.5, 0.85 and back to 0.25. Reordering the entries also changes what each
// SetReverbRoom index means.
constexpr std::array<float, 3> kRoomSizes = {0.25f, 0.5f, 0.85f};
// A value this close to an entry is that entry.
constexpr float kEntryTolerance = 0.001f;

// A switched-on effect always starts from these.
constexpr DelayParams kDelayOn{.time_beats = 0.5f, .feedback = 0.35f, .mix = 0.25f};
// The room size is an entry of kRoomSizes, as the delay time above is of kDelayTimes, so the first
// cycle after switching on follows the table and not the fallback.
constexpr ReverbParams kReverbOn{.room_size = 0.5f, .damping = 0.5f, .mix = 0.25f};
// What a value matching no entry cycles to.
constexpr float kDelayTimeFallback = 1.0f;
constexpr float kRoomSizeFallback = 0.5f;

// Finds the index of the entry matching a stored value, or none. Entries lie at least 0.25 apart,
// far more than the tolerance, so at most one can match. Adding entries closer than twice the
// tolerance would break that.
template <std::size_t N>
std::optional<std::size_t> entry_of(float value, const std::array<float, N>& entries) {
  for (std::size_t i = 0; i < N; ++i) {
    if (std::fabs(value - entries[i]) < kEntryTolerance) return i;
  }
  return std::nullopt;
}

// Steps to the following entry and wraps at the end. A delay time of 0.25 is at index 4, and (4 +
// 1) % 5 is 0, giving 0.5. A time of 0.6 matches nothing and gives the fallback, 1.0.
template <std::size_t N>
float next_entry(float value, const std::array<float, N>& entries, float fallback) {
  const auto i = entry_of(value, entries);
  return i ? entries[(*i + 1) % N] : fallback;
}

// Reads the key from the state, so callers change it first. The optional itself is passed on,
// which lets the same text cover having no key.
std::string key_status(const EditorState& s) {
  return fmt::format(texts::kKey, describe::describe_key(s.score.key));
}

std::string delay_status(const EditorState& s) {
  return fmt::format(texts::kDelay, describe::describe_master_delay(s.score.master_delay));
}

std::string reverb_status(const EditorState& s) {
  return fmt::format(texts::kReverb, describe::describe_master_reverb(s.score.master_reverb));
}

}  // namespace

Status run(EditorState& s, const EditCommand::AdjustTempo& c) {
  if (!finite(c.delta)) return std::nullopt;
  // The sum is held to the limits: 295 + 10 gives 300. A further increase from 300 gives 300 again
  // and is refused below as unchanged.
  const float tempo = clamped(s.score.tempo_bpm + c.delta, kMinTempo, kMaxTempo);
  if (!finite(tempo) || unchanged(tempo, s.score.tempo_bpm)) return std::nullopt;
  s.score.tempo_bpm = tempo;
  return fmt::format(texts::kTempo, Fixed{tempo});
}

Status run(EditorState& s, const EditCommand::SetSnap& c) {
  // The enum is compared as a number because it can hold a value that names no mode. Choosing the
  // mode already set is refused too.
  if (c.snap == s.snap || static_cast<int>(c.snap) >= kSnapModeCount) return std::nullopt;
  // Only later commands see the new mode; notes already in the score keep their starts.
  s.snap = c.snap;
  return fmt::format(texts::kSnap, snap_name(s.snap));
}

// Can be switched on without a key. The setting then has no effect on pitches until a key is set,
// because key_snap_in_force needs both, and the status text adds a note saying so.
Status run(EditorState& s, const EditCommand::ToggleSnapToKey&) {
  s.snap_to_key = !s.snap_to_key;
  const bool without_key = s.snap_to_key && !s.score.key;
  return fmt::format(texts::kSnapToKey, s.snap_to_key ? texts::kOn : texts::kOff,
                     without_key ? texts::kSnapToKeyWithoutKey : "");
}

// Walks the root upward one semitone at a time, with "no key" as the stop between B and C. The
// mode is carried along until B; after the stop the cycle starts again in C major, so an earlier
// minor or pentatonic mode is lost there.
Status run(EditorState& s, const EditCommand::CycleKeyRoot&) {
  auto& key = s.score.key;
  if (!key) {
    key = Scale::major(PitchClass::C);
  } else if (key->root == PitchClass::B) {
    key.reset();
  } else {
    // The mode is worked out from the old scale before that scale is replaced, so C minor moves to
    // the minor scale one semitone up.
    const KeyMode mode = describe::classify_mode(*key);
    key = describe::scale(mode, korin_core::pitch_class_of(number(key->root) + 1));
  }
  return key_status(s);
}

// Goes from major to minor to pentatonic and back to major on the same root. Without a key it sets
// C major instead of advancing, and unlike CycleKeyRoot it does not lead back to having no key.
Status run(EditorState& s, const EditCommand::CycleKeyMode&) {
  auto& key = s.score.key;
  if (!key) {
    key = Scale::major(PitchClass::C);
  } else {
    // Gives `next` a defined value even if the switch matched no case.
    KeyMode next = KeyMode::Minor;
    switch (describe::classify_mode(*key)) {
      case KeyMode::Major:
        next = KeyMode::Minor;
        break;
      case KeyMode::Minor:
        next = KeyMode::Pentatonic;
        break;
      case KeyMode::Pentatonic:
        next = KeyMode::Major;
        break;
    }
    key = describe::scale(next, key->root);
  }
  return key_status(s);
}

// Switching off discards the parameters, so a time chosen earlier does not come back when the
// delay is switched on again.
Status run(EditorState& s, const EditCommand::ToggleDelay&) {
  auto& delay = s.score.master_delay;
  if (delay) {
    delay.reset();
  } else {
    delay = kDelayOn;
  }
  return delay_status(s);
}

Status run(EditorState& s, const EditCommand::SetDelayTime& c) {
  // The index is checked before the delay itself, so a bad index is refused even while the delay
  // is off.
  if (c.index >= kDelayTimes.size()) return std::nullopt;
  auto& delay = s.score.master_delay;
  // Returns a text although nothing changes, so a caller cannot take a status as proof of an edit.
  if (!delay) return texts::kDelayOffCannotSet;
  const float time = kDelayTimes[c.index];
  if (std::fabs(delay->time_beats - time) < kEntryTolerance) return std::nullopt;
  // Only the time is replaced; feedback and mix stay as they were.
  delay->time_beats = time;
  return delay_status(s);
}

Status run(EditorState& s, const EditCommand::CycleDelayTime&) {
  auto& delay = s.score.master_delay;
  if (!delay) return texts::kDelayOffCannotCycle;
  // From the switched-on time of 0.5 the repeated steps are 1.0, 1.5, 0.75, 0.25 and then 0.5
  // again.
  delay->time_beats = next_entry(delay->time_beats, kDelayTimes, kDelayTimeFallback);
  return delay_status(s);
}

// As with the delay, switching off drops the parameters and switching on starts from the fixed
// set.
Status run(EditorState& s, const EditCommand::ToggleReverb&) {
  auto& reverb = s.score.master_reverb;
  if (reverb) {
    reverb.reset();
  } else {
    reverb = kReverbOn;
  }
  return reverb_status(s);
}

Status run(EditorState& s, const EditCommand::SetReverbRoom& c) {
  if (c.index >= kRoomSizes.size()) return std::nullopt;
  auto& reverb = s.score.master_reverb;
  if (!reverb) return texts::kReverbOffCannotSet;
  const float size = kRoomSizes[c.index];
  // Uses the tolerance of entry_of, so a size that already counts as this entry is refused instead
  // of being rewritten.
  if (std::fabs(reverb->room_size - size) < kEntryTolerance) return std::nullopt;
  reverb->room_size = size;
  return reverb_status(s);
}

Status run(EditorState& s, const EditCommand::CycleReverbRoom&) {
  auto& reverb = s.score.master_reverb;
  if (!reverb) return texts::kReverbOffCannotCycle;
  // Changes the room size alone. A size between entries, such as 0.6, goes to 0.5 and follows the
  // table from there.
  reverb->room_size = next_entry(reverb->room_size, kRoomSizes, kRoomSizeFallback);
  return reverb_status(s);
}

}  // namespace korin_editor_core::detail
