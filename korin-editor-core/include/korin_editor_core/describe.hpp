// Short texts naming a score's key, master effects and a track's automation, shown in status
// lines, the piano-roll painter and the side panel; and the note lookup the edits use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korin_core/pitch.hpp"
#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"

namespace korin_editor_core::describe {

// The key modes the editor cycles through, in cycle order.
enum class KeyMode : std::uint8_t { Major, Minor, Pentatonic };

// "major", "minor", "pent5".
std::string_view shown_name(KeyMode mode);

// The major, natural minor or major pentatonic scale on the root.
korin_core::Scale scale(KeyMode mode, korin_core::PitchClass root);

// Minor when the intervals are exactly the natural minor's, Pentatonic when exactly the major
// pentatonic's, Major for every other list.
KeyMode classify_mode(const korin_core::Scale& key);

// "C major", "F# minor", "D pent5"; "none" without a key.
std::string describe_key(const std::optional<korin_core::Scale>& key);

// "1/8· · fb 0.35 · mix 0.25" (a time within 0.001 of a named one gets its name, else
// "2.00b"); "off" when absent.
std::string describe_master_delay(const std::optional<korin_core::DelayParams>& delay);

// "sala · damp 0.50 · mix 0.25" (a named room within 0.001, else "room 0.30"); "off" when
// absent.
std::string describe_master_reverb(const std::optional<korin_core::ReverbParams>& reverb);

// "v3", "p2", "v1p2" for lanes holding points; empty when neither does.
std::string describe_track_automation(const korin_core::Track& track);

// The first note equal in start, duration, velocity and pitch, floats by value (so a NaN start
// never matches); none when there is none.
std::optional<std::size_t> find_note_idx(std::span<const korin_core::ScoreNote> notes,
                                         const korin_core::ScoreNote& note);

}  // namespace korin_editor_core::describe
