/*
 * Turns the bytes of a MIDI file into an Smf value, and gives names to its frame rates and errors.
 * read checks the header chunk, has timing decode the division, then steps from chunk to chunk and
 * hands each MTrk body to a new TrackReader. That reader alternates delta times and events over
 * one shared position, and remembers the last channel status for events that leave theirs out.
 * Failures travel up as std::expected values, and the first one ends the whole read without
 * returning the tracks already parsed.
 */
#include <algorithm>
#include <cstring>
#include <optional>

#include "plat/smf.hpp"

namespace plat::smf {

float frames_per_second(Fps fps) {
  switch (fps) {
    case Fps::Fps24:
      return 24.f;
    case Fps::Fps25:
      return 25.f;
    case Fps::Fps29_97:
      return 29.97f;
    case Fps::Fps30:
      return 30.f;
  }
  // Reached only by a value that is none of the enumerators.
  return 25.f;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view to_string(ReadError e) {
  switch (e) {
    case ReadError::NotSmf:
      return "falta la cabecera MThd";
    case ReadError::ShortHeader:
      return "cabecera MThd incompleta";
    case ReadError::UnknownFormat:
      return "formato desconocido (no es 0, 1 ni 2)";
    case ReadError::ZeroDivision:
      return "división métrica de 0 ticks por negra";
    case ReadError::UnknownFps:
      return "división SMPTE con fotogramas por segundo desconocidos";
    case ReadError::ChunkPastEnd:
      return "longitud de bloque más allá del fin del archivo";
    case ReadError::VarLenTooLong:
      return "número de longitud variable de más de 4 bytes";
    case ReadError::NoRunningStatus:
      return "running status sin byte de estado previo";
    case ReadError::EventPastChunk:
      return "evento cortado por el fin de la pista";
    case ReadError::DataByteRange:
      return "byte de datos mayor que 127";
    case ReadError::BadStatus:
      return "byte de estado de sistema dentro de una pista";
  }
  return "error desconocido";
}

namespace {

using Bytes = std::span<const std::uint8_t>;

// Needs at least four bytes. Each byte is widened before shifting because a promoted int could not
// hold a first byte of 0x80 or more shifted by 24.
std::uint32_t be32(Bytes b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::uint16_t be16(Bytes b) {
  return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

// One track chunk's bytes, read front to back.
class TrackReader {
 public:
  explicit TrackReader(Bytes chunk) : in_(chunk) {}

  std::expected<Track, ReadError> read() {
    Track track;
    // Only an end that falls between events finishes the track normally; running out inside a
    // delta or an event is an EventPastChunk error.
    while (pos_ < in_.size()) {
      const auto delta = varlen();
      if (!delta) return std::unexpected(delta.error());
      auto kind = event();
      if (!kind) return std::unexpected(kind.error());
      const bool end = std::holds_alternative<EndOfTrack>(*kind);
      track.events.emplace_back(*delta, std::move(*kind));
      // Bytes left after End of Track are ignored; the caller moves on by the chunk's length, not
      // by this reader's position.
      if (end) break;
    }
    return track;
  }

 private:
  std::expected<std::uint8_t, ReadError> byte() {
    if (pos_ >= in_.size()) return std::unexpected(ReadError::EventPastChunk);
    return in_[pos_++];
  }

  // Each byte gives seven bits, highest group first, and a set top bit means another follows. For
  // 0x81 0x48, `v` is 1 and then 1 << 7 | 0x48, which is 200. Four bytes give at most 0x0FFFFFFF,
  // so the shifts never overflow.
  std::expected<std::uint32_t, ReadError> varlen() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const auto b = byte();
      if (!b) return b;
      v = v << 7 | (*b & 0x7Fu);
      if ((*b & 0x80) == 0) return v;
    }
    return std::unexpected(ReadError::VarLenTooLong);
  }

  std::expected<Bytes, ReadError> data(std::uint32_t n) {
    // Compared with what remains, which cannot wrap because `pos_` never passes the end; adding
    // `n` to `pos_` might overflow where size_t is 32 bits.
    if (n > in_.size() - pos_) return std::unexpected(ReadError::EventPastChunk);
    const Bytes out = in_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  std::expected<std::uint8_t, ReadError> data_byte() {
    const auto b = byte();
    if (b && *b > 0x7F) return std::unexpected(ReadError::DataByteRange);
    return b;
  }

  std::expected<EventKind, ReadError> meta() {
    const auto type = byte();
    if (!type) return std::unexpected(type.error());
    const auto len = varlen();
    if (!len) return std::unexpected(len.error());
    // The whole body is consumed before the type is looked at, so unknown types and bodies longer
    // than expected still leave the position at the next delta.
    const auto body = data(*len);
    if (!body) return std::unexpected(body.error());
    switch (*type) {
      case 0x51:
        if (body->size() < 3) return Skipped{};
        // The bytes 07 A1 20 give 0x07A120, or 500,000 microseconds per beat.
        return Tempo{std::uint32_t{(*body)[0]} << 16 | std::uint32_t{(*body)[1]} << 8 | (*body)[2]};
      case 0x03:
        // Copied into a string, so the result does not depend on the input buffer.
        return TrackName{std::string(body->begin(), body->end())};
      case 0x2F:
        return EndOfTrack{};
      default:
        return Skipped{};
    }
  }

  std::expected<EventKind, ReadError> event() {
    const auto first = byte();
    if (!first) return std::unexpected(first.error());
    if (*first == 0xFF) return meta();
    if (*first == 0xF0 || *first == 0xF7) {
      const auto len = varlen();
      if (!len) return std::unexpected(len.error());
      if (const auto body = data(*len); !body) return std::unexpected(body.error());
      return Skipped{};
    }
    // 0xF0, 0xF7 and 0xFF have returned by now, so this catches the other system bytes and leaves
    // only channel statuses and data bytes below.
    if (*first > 0xF0) return std::unexpected(ReadError::BadStatus);

    std::uint8_t status = *first;
    std::optional<std::uint8_t> pending;  // the first data byte, under running status
    // After 90 3C 40, an event that starts with 3E has no status of its own: 3E becomes its first
    // data byte and 0x90 is used again.
    if (status < 0x80) {
      if (running_ == 0) return std::unexpected(ReadError::NoRunningStatus);
      pending = status;
      status = running_;
    }
    // Meta and system exclusive events return earlier and so leave the remembered status alone.
    running_ = status;

    const auto d1 = pending ? std::expected<std::uint8_t, ReadError>(*pending) : data_byte();
    if (!d1) return std::unexpected(d1.error());
    const auto channel = static_cast<std::uint8_t>(status & 0x0F);
    const int kind = status >> 4;
    // These two kinds carry a single data byte; reading a second would swallow the next event's
    // delta.
    if (kind == 0xC) return ChannelEvent{channel, ProgramChange{*d1}};
    if (kind == 0xD) return ChannelEvent{channel, ChannelPressure{*d1}};
    const auto d2 = data_byte();
    if (!d2) return std::unexpected(d2.error());
    switch (kind) {
      case 0x8:
        return ChannelEvent{channel, NoteOff{*d1, *d2}};
      case 0x9:
        return ChannelEvent{channel, NoteOn{*d1, *d2}};
      case 0xA:
        return ChannelEvent{channel, KeyPressure{*d1, *d2}};
      case 0xB:
        return ChannelEvent{channel, ControlChange{*d1, *d2}};
      default:
        // Only 0xE gets here. The low seven bits come first, so data bytes 00 40 give 64 << 7, the
        // centre value 8192.
        return ChannelEvent{channel, PitchBend{static_cast<std::uint16_t>(*d2 << 7 | *d1)}};
    }
  }

  // A view of the caller's bytes, which must outlive the reader.
  Bytes in_;
  std::size_t pos_ = 0;
  std::uint8_t running_ = 0;  // the last channel status byte; 0 before the first
};

// A clear top bit means ticks per beat, so 0x01E0 is 480. Otherwise the upper byte is a signed
// frame rate: 0xE728 gives -25 and 40 ticks per frame.
std::expected<Timing, ReadError> timing(std::uint16_t division) {
  if ((division & 0x8000) == 0) {
    if (division == 0) return std::unexpected(ReadError::ZeroDivision);
    return Metrical{division};
  }
  const auto frames = static_cast<std::int8_t>(division >> 8);
  const auto ticks = static_cast<std::uint8_t>(division & 0xFF);
  switch (frames) {
    case -24:
      return Timecode{Fps::Fps24, ticks};
    case -25:
      return Timecode{Fps::Fps25, ticks};
    case -29:
      return Timecode{Fps::Fps29_97, ticks};
    case -30:
      return Timecode{Fps::Fps30, ticks};
    default:
      return std::unexpected(ReadError::UnknownFps);
  }
}

}  // namespace

std::expected<Smf, ReadError> read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "MThd", 4) != 0) {
    return std::unexpected(ReadError::NotSmf);
  }
  if (bytes.size() < 8) return std::unexpected(ReadError::ShortHeader);
  const std::uint32_t header_len = be32(bytes.subspan(4));
  // With the next check this guarantees at least 14 bytes, which the fixed offsets 8 and 12 below
  // rely on.
  if (header_len > bytes.size() - 8) return std::unexpected(ReadError::ChunkPastEnd);
  if (header_len < 6) return std::unexpected(ReadError::ShortHeader);

  Smf smf;
  smf.header.format = be16(bytes.subspan(8));
  if (smf.header.format > 2) return std::unexpected(ReadError::UnknownFormat);
  // The track count (bytes 10-11) is not trusted: the chunks present are read.
  const auto t = timing(be16(bytes.subspan(12)));
  if (!t) return std::unexpected(t.error());
  smf.header.timing = *t;

  // Uses the declared length instead of a fixed six, so extra header bytes are stepped over.
  std::size_t pos = 8 + std::size_t{header_len};
  // `pos` never exceeds the size, because each length is checked before it is added, so the
  // subtraction cannot wrap.
  while (bytes.size() - pos >= 8) {
    const Bytes id = bytes.subspan(pos, 4);
    const std::uint32_t len = be32(bytes.subspan(pos + 4));
    pos += 8;
    if (len > bytes.size() - pos) return std::unexpected(ReadError::ChunkPastEnd);
    if (std::memcmp(id.data(), "MTrk", 4) == 0) {
      // A new reader for each chunk, so running status does not carry from one track to the next.
      auto track = TrackReader(bytes.subspan(pos, len)).read();
      if (!track) return std::unexpected(track.error());
      smf.tracks.push_back(std::move(*track));
    }
    pos += len;
  }
  return smf;
}

}  // namespace plat::smf
