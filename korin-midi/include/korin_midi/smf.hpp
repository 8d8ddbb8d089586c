// Scores to and from Standard MIDI Files. Notes, tempo, track names, volume and pan travel;
// instruments, mute and solo, automation, waveform layers, clips, sections, key and master
// effects do not.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "korin_core/score.hpp"
#include "plat/smf.hpp"

namespace korin_midi {

// A file the reader refused.
struct ParseError {
  plat::smf::ReadError error;
  bool operator==(const ParseError&) const = default;
};

// "SMF inválido: " and the reader's description of the fault.
std::string to_string(const ParseError& e);

// A channel message at its absolute tick.
struct TimedEvent {
  std::uint32_t tick = 0;
  std::uint8_t channel = 0;
  plat::smf::Message message;
  bool operator==(const TimedEvent&) const = default;
};

// Format 1 at 480 ticks per beat: a conductor track with the tempo, then one track per score
// track on channels 0..8, 10..15 in turn (never the drum channel 9). Never fails. Notes of
// velocity 0 are left out: their Note On would read as a Note Off.
std::vector<std::uint8_t> to_smf(const korin_core::Score& score);

// One score at the file's first tempo. Formats 1 and 2 (and format 0 with several tracks): each
// track after the first that holds notes becomes a score track. Format 0 with one track: a
// score track per channel used. Only a file the reader refuses fails.
std::expected<korin_core::Score, ParseError> from_smf(std::span<const std::uint8_t> bytes);

// Pairs Note Ons with Note Offs (or Note Ons of velocity 0) first in, first out per channel and
// key, and adds the notes to the track keeping it sorted by start, ties in the order the notes
// close. Unmatched Note Offs and notes never closed are dropped.
void collect_notes_into_track(korin_core::Track& track, std::span<const TimedEvent> events,
                              std::uint32_t ticks_per_beat);

}  // namespace korin_midi
