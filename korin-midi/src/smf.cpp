/*
 * Converts a score to Standard MIDI File bytes and back. Export writes a conductor track, then
 * turns each score track into delta-timed events for plat::smf::write. Import takes what
 * plat::smf::read returns and settles the tempo first, because a timecode division needs it to
 * become ticks per beat, then splits the file by track or by channel. Both import paths turn
 * deltas into absolute ticks and end in collect_notes_into_track, which pairs messages into notes.
 * Tick sums saturate instead of wrapping and ties are sorted stably, so the order of events
 * survives both ways.
 */
#include "korin_midi/smf.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

#include "plat/num.hpp"
#include "plat/unicode.hpp"

namespace korin_midi {

using namespace korin_core;
namespace smf = plat::smf;
using plat::num::saturating_cast;
using plat::num::saturating_round;

namespace {

constexpr std::uint16_t kTicksPerBeat = 480;
// The largest delta a four-byte variable-length quantity holds, 7 bits a byte: 268,435,455.
constexpr std::uint32_t kMaxDelta = 0x0FFFFFFF;
constexpr std::uint32_t kMaxTick = std::numeric_limits<std::uint32_t>::max();

// Compares against kMaxTick - a, which cannot underflow, because a + b could wrap: kMaxTick plus 1
// would be 0 and here stays kMaxTick.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
  return b > kMaxTick - a ? kMaxTick : a + b;
}

// Sorts by key, equal keys keeping their order. The position breaks ties instead of
// std::stable_sort, whose libstdc++ 12 buffer clang 19 rejects as deprecated.
template <class T, class KeyFn>
void sort_stably(std::vector<T>& items, KeyFn key) {
  // Only positions are sorted, so key always reads elements that are still in place; each element
  // is moved once, afterwards.
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
    const auto ka = key(items[a]);
    const auto kb = key(items[b]);
    return ka < kb || (!(kb < ka) && a < b);
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const std::size_t i : order)
    sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// --- export ---

// Tracks 0..8 on channels 0..8, 9..14 on 10..15, then again from 0.
std::uint8_t channel_of(std::size_t track_index) {
  const auto c = static_cast<std::uint8_t>(track_index % 15);
  return c >= 9 ? static_cast<std::uint8_t>(c + 1) : c;
}

// Rounds to the nearest tick, so 0.25 beats is 120. A negative position gives 0 and one beyond the
// range gives kMaxTick.
std::uint32_t tick_of(float beats) {
  return saturating_round<std::uint32_t>(beats * static_cast<float>(kTicksPerBeat));
}

// Clamps as an int, before narrowing to a byte: 150 becomes 127 and -200 becomes 0, where a plain
// cast would wrap.
std::uint8_t controller_value(float x) {
  return static_cast<std::uint8_t>(std::clamp(saturating_round<int>(x), 0, 127));
}

smf::Track conductor(float tempo_bpm) {
  // fmax: a NaN tempo falls back to the floor, like any tempo too small to be a tempo.
  const float micros = 60'000'000.f / std::fmax(tempo_bpm, 0.000001f);
  // A tempo of 0 µs cannot be played; 1 is the fastest there is.
  const std::uint32_t v =
      std::clamp<std::uint32_t>(saturating_cast<std::uint32_t>(micros), 1, 0xFFFFFF);
  return {{{0, smf::Tempo{v}}, {0, smf::EndOfTrack{}}}};
}

// Name, volume and pan go out at tick 0 ahead of the notes, so they are in force when the first
// note sounds.
smf::Track file_track(const Track& track, std::uint8_t channel) {
  smf::Track out;
  auto now = [&](smf::EventKind kind) { out.events.push_back({0, std::move(kind)}); };
  if (!track.name.empty()) now(smf::TrackName{track.name});
  // A NaN fails this comparison, and the one for pan, so it writes no controller at all.
  if (std::fabs(track.volume - 1.f) > 0.001f) {
    now(smf::ChannelEvent{channel, smf::ControlChange{7, controller_value(track.volume * 100.f)}});
  }
  if (std::fabs(track.pan) > 0.001f) {
    // Maps -1..1 onto 0..127: a pan of -0.5 gives 0.5 × 0.5 × 127 = 31.75, written as 32.
    const float pan = (std::clamp(track.pan, -1.f, 1.f) + 1.f) * 0.5f * 127.f;
    now(smf::ChannelEvent{channel, smf::ControlChange{10, controller_value(pan)}});
  }

  struct At {
    std::uint32_t tick;
    smf::Message message;
  };
  std::vector<At> notes;
  for (const ScoreNote& n : track.notes) {
    if (n.velocity == 0) continue;
    const std::uint32_t on = tick_of(n.start);
    // Rounds the end rather than the duration, so a note ending at the beat where the next one
    // starts shares its tick and leaves no gap or overlap.
    const std::uint32_t off = tick_of(n.start + n.duration);
    const auto key = std::min<std::uint8_t>(n.pitch.number, 127);
    notes.push_back({on, smf::NoteOn{key, std::min<std::uint8_t>(n.velocity, 127)}});
    // Keeps each note at least one tick long. At kMaxTick there is no later tick, and only the
    // stable sort then keeps the Note On ahead of its Note Off.
    notes.push_back({std::max(off, add_saturating(on, 1)), smf::NoteOff{key, 64}});
  }
  // On a shared tick the Note Off of an earlier note stays ahead of the Note On of a later one, so
  // a key repeated without a gap is released before it is struck again.
  sort_stably(notes, [](const At& a) { return a.tick; });

  // Holds the real tick of the last event, not the sum of the deltas written. After a clipped gap
  // the following events keep their true distances. The subtraction cannot wrap because notes is
  // sorted by tick.
  std::uint32_t previous = 0;
  for (const At& a : notes) {
    // Saturating, never wrapping: a later event never lands before an earlier one.
    const std::uint32_t delta = std::min(a.tick - previous, kMaxDelta);
    out.events.emplace_back(delta, smf::ChannelEvent{channel, a.message});
    previous = a.tick;
  }
  out.events.push_back({0, smf::EndOfTrack{}});
  return out;
}

// --- import ---

std::optional<std::uint32_t> first_tempo(const smf::Smf& file) {
  if (file.tracks.empty()) return std::nullopt;
  // Only the first track is searched, and its events in order; a tempo of 0 is skipped because it
  // would later be a divisor.
  for (const smf::Event& e : file.tracks.front().events) {
    const auto* t = std::get_if<smf::Tempo>(&e.kind);
    if (t && t->micros_per_beat != 0) return t->micros_per_beat;
  }
  return std::nullopt;
}

// Timecode counts ticks per second, so the result depends on the tempo: 40 ticks a frame at 25
// frames a second and 120 BPM is 40 × 25 × 60 / 120 = 500. A result that rounds to 0 becomes 1.
std::uint32_t ticks_per_beat(const smf::Timing& timing, float tempo_bpm) {
  if (const auto* m = std::get_if<smf::Metrical>(&timing)) return m->ticks_per_beat;
  const auto& tc = std::get<smf::Timecode>(timing);
  const float ticks = static_cast<float>(tc.ticks_per_frame) * smf::frames_per_second(tc.fps) *
                      60.f / std::fmax(tempo_bpm, 0.000001f);
  return std::max<std::uint32_t>(saturating_round<std::uint32_t>(ticks), 1);
}

// The channel messages of a track with their absolute ticks.
std::vector<TimedEvent> timed(const smf::Track& track) {
  std::vector<TimedEvent> out;
  std::uint32_t tick = 0;
  for (const smf::Event& e : track.events) {
    // Advances for every event, including names and tempos that are not returned; otherwise the
    // messages after them would land early.
    tick = add_saturating(tick, e.delta);
    if (const auto* c = std::get_if<smf::ChannelEvent>(&e.kind)) {
      out.push_back({tick, c->channel, c->message});
    }
  }
  return out;
}

// The last valid name, volume and pan in a track win, wherever they stand, since a score track
// holds one of each. Controllers count on any channel.
void add_parallel_tracks(Score& score, const smf::Smf& file, std::uint32_t tpb) {
  for (std::size_t j = 1; j < file.tracks.size(); ++j) {
    Track track{.name = "track " + std::to_string(j)};
    std::optional<std::uint8_t> volume, pan;
    for (const smf::Event& e : file.tracks[j].events) {
      if (const auto* name = std::get_if<smf::TrackName>(&e.kind)) {
        if (plat::unicode::is_valid_utf8(name->bytes)) track.name = name->bytes;
      } else if (const auto* c = std::get_if<smf::ChannelEvent>(&e.kind)) {
        if (const auto* cc = std::get_if<smf::ControlChange>(&c->message)) {
          if (cc->controller == 7) volume = cc->value;
          if (cc->controller == 10) pan = cc->value;
        }
      }
    }
    if (volume) track.volume = std::min(static_cast<float>(*volume) / 100.f, 1.5f);
    if (pan) track.pan = std::clamp(static_cast<float>(*pan) / 127.f * 2.f - 1.f, -1.f, 1.f);
    collect_notes_into_track(track, timed(file.tracks[j]), tpb);
    // Skipping a track does not renumber the rest: the default name keeps the position in the
    // file, so "track 3" may be the first score track.
    if (!track.notes.empty()) score.add_track(std::move(track));
  }
}

void add_channel_tracks(Score& score, const smf::Track& only, std::uint32_t tpb) {
  std::map<std::uint8_t, std::vector<TimedEvent>> by_channel;
  for (const TimedEvent& e : timed(only))
    by_channel[e.channel].push_back(e);
  // The map yields channels in ascending order. A channel with messages but no notes still gives a
  // track, unlike in add_parallel_tracks, and the name uses the channel counted from 0.
  for (const auto& [channel, events] : by_channel) {
    Track track{.name = "ch" + std::to_string(channel)};
    collect_notes_into_track(track, events, tpb);
    score.add_track(std::move(track));
  }
}

}  // namespace

std::string to_string(const ParseError& e) {
  return "SMF inválido: " + std::string(smf::to_string(e.error));
}

std::vector<std::uint8_t> to_smf(const Score& score) {
  smf::Smf file{.header = {.format = 1, .timing = smf::Metrical{kTicksPerBeat}}};
  file.tracks.push_back(conductor(score.tempo_bpm));
  // Tracks without notes are written too, so score track i is always file track i + 1.
  for (std::size_t i = 0; i < score.tracks.size(); ++i) {
    file.tracks.push_back(file_track(score.tracks[i], channel_of(i)));
  }
  return smf::write(file);
}

std::expected<Score, ParseError> from_smf(std::span<const std::uint8_t> bytes) {
  const auto file = smf::read(bytes);
  if (!file) return std::unexpected(ParseError{file.error()});

  Score score;
  // Without a usable tempo the score keeps its default. This must come before ticks_per_beat,
  // which reads the tempo.
  if (const auto tempo = first_tempo(*file)) {
    score.tempo_bpm = 60'000'000.f / static_cast<float>(*tempo);
  }
  const std::uint32_t tpb = ticks_per_beat(file->header.timing, score.tempo_bpm);
  if (file->header.format == 0 && file->tracks.size() <= 1) {
    if (!file->tracks.empty()) add_channel_tracks(score, file->tracks.front(), tpb);
  } else {
    add_parallel_tracks(score, *file, tpb);
  }
  return score;
}

void collect_notes_into_track(Track& track, std::span<const TimedEvent> events,
                              std::uint32_t ticks_per_beat) {
  struct Open {
    std::uint32_t tick;
    std::uint8_t velocity;
  };
  // Channel in the high byte, key in the low one: channel 1, key 60 is 316. The queue lets one key
  // be struck again before its first note closes.
  std::map<std::uint16_t, std::deque<Open>> open;  // by channel and key
  std::vector<ScoreNote> closed;
  const float per_tick = 1.f / static_cast<float>(std::max<std::uint32_t>(ticks_per_beat, 1));

  for (const TimedEvent& e : events) {
    std::uint8_t key = 0;
    bool ends = false;
    if (const auto* on = std::get_if<smf::NoteOn>(&e.message)) {
      key = on->key;
      ends = on->velocity == 0;
      if (!ends) {
        open[static_cast<std::uint16_t>(e.channel << 8 | key)].push_back({e.tick, on->velocity});
        continue;
      }
    } else if (const auto* off = std::get_if<smf::NoteOff>(&e.message)) {
      key = off->key;
      ends = true;
    }
    if (!ends) continue;
    const auto queue = open.find(static_cast<std::uint16_t>(e.channel << 8 | key));
    // A queue stays in the map once emptied, so both checks are needed before front().
    if (queue == open.end() || queue->second.empty()) continue;
    const Open start = queue->second.front();
    queue->second.pop_front();

    const float from = static_cast<float>(start.tick);
    // Beyond 2^24 a float cannot hold every tick and from + 1 may equal from; the floor of 0.001
    // beats below still gives the note a length.
    const float to = std::max(static_cast<float>(e.tick), from + 1.f);
    closed.push_back(ScoreNote::make(Pitch{key}, from * per_tick,
                                     std::max((to - from) * per_tick, 0.001f), start.velocity));
  }

  // The order Track::add would give one note at a time, without its quadratic cost: stable by
  // start, and after the notes already in the track on a tie.
  sort_stably(closed, [](const ScoreNote& n) { return n.start; });
  std::vector<ScoreNote> merged;
  merged.reserve(track.notes.size() + closed.size());
  // Needs track.notes already sorted by start; on equal starts merge takes from the first range,
  // which puts the existing notes first.
  std::ranges::merge(track.notes, closed, std::back_inserter(merged), {}, &ScoreNote::start,
                     &ScoreNote::start);
  track.notes = std::move(merged);
}

}  // namespace korin_midi
