// Standard MIDI Files: a reader and a writer of the header and track chunks, their variable-length
// delta times, running status and channel, meta and system exclusive events. Only what a score
// needs is kept in detail; other meta events and system exclusive messages are skipped but keep
// their place in time.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat::smf {

// --- header ---

struct Metrical {
  std::uint16_t ticks_per_beat = 480;  // 1..32767
  bool operator==(const Metrical&) const = default;
};

// The division's upper byte is minus the frame rate: −24, −25, −29 (29.97 drop-frame) or −30.
enum class Fps : std::uint8_t { Fps24, Fps25, Fps29_97, Fps30 };

float frames_per_second(Fps fps);  // 24, 25, 29.97, 30

struct Timecode {
  Fps fps = Fps::Fps25;
  std::uint8_t ticks_per_frame = 0;
  bool operator==(const Timecode&) const = default;
};

using Timing = std::variant<Metrical, Timecode>;

struct Header {
  std::uint16_t format = 1;  // 0 single track, 1 parallel tracks, 2 sequential tracks
  Timing timing;
  bool operator==(const Header&) const = default;
};

// --- events ---

// Data bytes are 0..127 and channels 0..15 in everything the reader yields; the writer keeps
// only those bits of what it is given.
struct NoteOff {
  std::uint8_t key = 0, velocity = 0;
  bool operator==(const NoteOff&) const = default;
};
struct NoteOn {
  std::uint8_t key = 0, velocity = 0;  // velocity 0 means Note Off
  bool operator==(const NoteOn&) const = default;
};
struct KeyPressure {
  std::uint8_t key = 0, value = 0;
  bool operator==(const KeyPressure&) const = default;
};
struct ControlChange {
  std::uint8_t controller = 0, value = 0;
  bool operator==(const ControlChange&) const = default;
};
struct ProgramChange {
  std::uint8_t program = 0;
  bool operator==(const ProgramChange&) const = default;
};
struct ChannelPressure {
  std::uint8_t value = 0;
  bool operator==(const ChannelPressure&) const = default;
};
struct PitchBend {
  std::uint16_t value = 8192;  // 0..16383, centre 8192
  bool operator==(const PitchBend&) const = default;
};

using Message = std::variant<NoteOff, NoteOn, KeyPressure, ControlChange, ProgramChange,
                             ChannelPressure, PitchBend>;

struct ChannelEvent {
  std::uint8_t channel = 0;
  Message message;
  bool operator==(const ChannelEvent&) const = default;
};

struct Tempo {
  std::uint32_t micros_per_beat = 500'000;  // 24-bit
  bool operator==(const Tempo&) const = default;
};
struct TrackName {
  std::string bytes;  // as stored; not checked to be text
  bool operator==(const TrackName&) const = default;
};
struct EndOfTrack {
  bool operator==(const EndOfTrack&) const = default;
};
// Any other meta event, a system exclusive message or an escape: its bytes are skipped.
struct Skipped {
  bool operator==(const Skipped&) const = default;
};

using EventKind = std::variant<ChannelEvent, Tempo, TrackName, EndOfTrack, Skipped>;

struct Event {
  std::uint32_t delta = 0;  // ticks since the track's previous event, 28 bits
  EventKind kind;
  bool operator==(const Event&) const = default;
};

struct Track {
  std::vector<Event> events;  // up to and including End of Track when the chunk has one
  bool operator==(const Track&) const = default;
};

struct Smf {
  Header header;
  std::vector<Track> tracks;  // every track chunk present, whatever the header's count says
  bool operator==(const Smf&) const = default;
};

enum class ReadError : std::uint8_t {
  NotSmf,           // the bytes do not begin with an MThd chunk
  ShortHeader,      // the MThd chunk is shorter than its six bytes
  UnknownFormat,    // a format other than 0, 1 or 2
  ZeroDivision,     // metrical timing with 0 ticks per quarter note
  UnknownFps,       // timecode timing with a frame rate other than 24, 25, 29.97 or 30
  ChunkPastEnd,     // a chunk's length runs past the end of the file
  VarLenTooLong,    // a variable-length number longer than 4 bytes
  NoRunningStatus,  // a data byte where a status byte is due and no earlier one to repeat
  EventPastChunk,   // an event cut off by the end of its track chunk
  DataByteRange,    // a channel message's data byte above 127
  BadStatus,        // a system common or real-time status byte inside a track
};

// The description of the fault, in the system's language.
std::string_view to_string(ReadError e);

// --- operations ---

// Reads every MTrk chunk (unknown chunks and fewer than 8 trailing bytes are skipped). A track
// ends at its End of Track event or at the end of its chunk. Running status carries across meta
// and system exclusive events.
std::expected<Smf, ReadError> read(std::span<const std::uint8_t> bytes);

// The file's bytes, every status byte written out. Deltas above 0x0FFFFFFF are written as
// 0x0FFFFFFF; a Skipped event writes nothing and its delta moves to the next event.
std::vector<std::uint8_t> write(const Smf& smf);

}  // namespace plat::smf
