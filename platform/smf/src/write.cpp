/*
 * Serialises an Smf value as the bytes of a Standard MIDI File. write emits the header chunk, then
 * has track_bytes encode each track into a buffer of its own, because the length goes ahead of the
 * body. The helpers append to the buffer they are given, in file order. Nothing here reports an
 * error: oversized deltas, tempos and data bytes are clamped or masked.
 */
#include <algorithm>
#include <limits>

#include "plat/smf.hpp"

namespace plat::smf {

namespace {

constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;

using Out = std::vector<std::uint8_t>;

void be16(Out& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void be32(Out& out, std::uint32_t v) {
  be16(out, static_cast<std::uint16_t>(v >> 16));
  be16(out, static_cast<std::uint16_t>(v));
}

// Big-endian groups of 7 bits, continuation bit on all but the last; at most 4 bytes.
void varlen(Out& out, std::uint32_t v) {
  // Without this limit a value past 28 bits would need a fifth group and write beyond the array.
  v = std::min(v, kMaxVarLen);
  std::uint8_t groups[4];
  int n = 0;
  // The body runs once even for 0, which must still give one byte, 0x00.
  do {
    groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  // Groups were stored lowest first, so they go out backwards: 200 is stored as 0x48, 0x01 and
  // written as 0x81 0x48.
  while (n > 1)
    out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

// Keeps the top bit clear, since a set one marks a status byte. This wraps rather than clamps: 200
// becomes 72.
std::uint8_t data(std::uint8_t v) {
  return v & 0x7F;
}

void channel_event(Out& out, const ChannelEvent& e) {
  const auto ch = static_cast<std::uint8_t>(e.channel & 0x0F);
  auto status = [&](int kind) { out.push_back(static_cast<std::uint8_t>(kind << 4 | ch)); };
  auto two = [&](int kind, std::uint8_t a, std::uint8_t b) {
    status(kind);
    out.push_back(data(a));
    out.push_back(data(b));
  };
  auto one = [&](int kind, std::uint8_t a) {
    status(kind);
    out.push_back(data(a));
  };
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        // A message type with no branch here still compiles, but leaves its delta in the track
        // with no event after it.
        if constexpr (std::is_same_v<M, NoteOff>) two(0x8, m.key, m.velocity);
        if constexpr (std::is_same_v<M, NoteOn>) two(0x9, m.key, m.velocity);
        if constexpr (std::is_same_v<M, KeyPressure>) two(0xA, m.key, m.value);
        if constexpr (std::is_same_v<M, ControlChange>) two(0xB, m.controller, m.value);
        if constexpr (std::is_same_v<M, ProgramChange>) one(0xC, m.program);
        if constexpr (std::is_same_v<M, ChannelPressure>) one(0xD, m.value);
        // The 14-bit value goes low 7 bits first: 8192 is written as 0x00 0x40.
        if constexpr (std::is_same_v<M, PitchBend>) {
          two(0xE, static_cast<std::uint8_t>(m.value & 0x7F),
              static_cast<std::uint8_t>(m.value >> 7 & 0x7F));
        }
      },
      e.message);
}

void meta(Out& out, std::uint8_t type, std::span<const std::uint8_t> body) {
  out.push_back(0xFF);
  out.push_back(type);
  // varlen would clamp only the length, so the body is cut to the same limit to keep the two in
  // step.
  body = body.first(std::min<std::size_t>(body.size(), kMaxVarLen));
  varlen(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

Out track_bytes(const Track& track) {
  Out out;
  std::uint32_t carried = 0;  // deltas of skipped events, added to the next written one
  for (const Event& e : track.events) {
    // Compares before adding, because the unsigned sum would wrap to a small delta; varlen then
    // lowers the saturated value to 28 bits.
    const std::uint32_t delta = e.delta > std::numeric_limits<std::uint32_t>::max() - carried
                                    ? std::numeric_limits<std::uint32_t>::max()
                                    : e.delta + carried;
    if (std::holds_alternative<Skipped>(e.kind)) {
      // delta already includes the earlier carry, so this replaces it. A carry left after the last
      // event is dropped.
      carried = delta;
      continue;
    }
    carried = 0;
    varlen(out, delta);
    if (const auto* c = std::get_if<ChannelEvent>(&e.kind)) {
      channel_event(out, *c);
    } else if (const auto* t = std::get_if<Tempo>(&e.kind)) {
      // The field has three bytes: 500000 is 0x07A120, written as 07 A1 20.
      const std::uint32_t v = std::min<std::uint32_t>(t->micros_per_beat, 0xFFFFFF);
      const std::uint8_t body[] = {static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
      meta(out, 0x51, body);
    } else if (const auto* n = std::get_if<TrackName>(&e.kind)) {
      meta(out, 0x03, {reinterpret_cast<const std::uint8_t*>(n->bytes.data()), n->bytes.size()});
    } else {
      meta(out, 0x2F, {});
    }
  }
  return out;
}

std::uint16_t division(const Timing& timing) {
  if (const auto* m = std::get_if<Metrical>(&timing)) {
    // The top bit must stay 0, as a set one announces timecode, and read refuses a division of 0.
    return std::clamp<std::uint16_t>(m->ticks_per_beat, 1, 0x7FFF);
  }
  const auto& tc = std::get<Timecode>(timing);
  const int frames = tc.fps == Fps::Fps24      ? 24
                     : tc.fps == Fps::Fps25    ? 25
                     : tc.fps == Fps::Fps29_97 ? 29
                                               : 30;
  // The high byte is the negative frame rate in two's complement: 25 gives 231, so with 40 ticks
  // the result is 0xE728.
  return static_cast<std::uint16_t>((256 - frames) << 8 | tc.ticks_per_frame);
}

}  // namespace

std::vector<std::uint8_t> write(const Smf& smf) {
  Out out = {'M', 'T', 'h', 'd'};
  be32(out, 6);
  be16(out, smf.header.format);
  // More tracks than the count can say are still written; readers go by the chunks.
  be16(out, static_cast<std::uint16_t>(std::min<std::size_t>(
                smf.tracks.size(), std::numeric_limits<std::uint16_t>::max())));
  be16(out, division(smf.header.timing));
  for (const Track& track : smf.tracks) {
    const Out body = track_bytes(track);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    be32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace plat::smf
