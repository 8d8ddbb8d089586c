/*
 * Tests read and write against each other and against bytes spelled out by hand. The helpers
 * header, chunk, file and ch assemble inputs and expected output without calling the writer, so a
 * mistake in write cannot hide in the data that checks it. The cases cover round trips, exact
 * output, running status, files whose structure is loose but still accepted, and files that must
 * be refused with a given error and message.
 */
#include "plat/smf.hpp"

#include <gtest/gtest.h>

namespace {

using namespace plat::smf;
using Bytes = std::vector<std::uint8_t>;

// The chunk length is fixed at 6. Tests that need another one overwrite byte 7, its lowest byte.
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return {'M',
          'T',
          'h',
          'd',
          0,
          0,
          0,
          6,
          static_cast<std::uint8_t>(format >> 8),
          static_cast<std::uint8_t>(format),
          static_cast<std::uint8_t>(tracks >> 8),
          static_cast<std::uint8_t>(tracks),
          static_cast<std::uint8_t>(division >> 8),
          static_cast<std::uint8_t>(division)};
}

// Copies exactly four characters of id, so it must have at least that many. The length is the
// body's true size; a test that wants a false one patches the result.
Bytes chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  const auto n = static_cast<std::uint32_t>(body.size());
  out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The track count inside head is not adjusted to the tracks given, which lets a test make the two
// disagree.
Bytes file(const Bytes& head, std::initializer_list<Bytes> tracks) {
  Bytes out = head;
  for (const auto& t : tracks) {
    const Bytes c = chunk("MTrk", t);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Channels count from 0, as in the low half of the status byte: channel 2 with a Note On gives
// 0x92.
Event ch(std::uint32_t delta, std::uint8_t channel, Message m) {
  return {delta, ChannelEvent{channel, m}};
}

TEST(Smf, WriteThenReadGivesTheSameFile) {
  Smf smf{.header = {.format = 1, .timing = Metrical{96}}};
  smf.tracks.push_back({{{0, Tempo{500'000}}, {0, TrackName{"bajo ñ"}}, {0, EndOfTrack{}}}});
  // Holds one message of each kind the writer handles, with both ends of the pitch bend range.
  // 0x0FFFFFFF is the largest delta that survives the trip; one more would be clamped and compare
  // unequal.
  smf.tracks.push_back({{ch(0, 3, NoteOn{60, 100}),
                         ch(0x0FFFFFFF, 3, NoteOff{60, 64}),
                         ch(1, 15, KeyPressure{61, 2}),
                         ch(200, 0, ControlChange{7, 127}),
                         ch(0, 9, ProgramChange{33}),
                         ch(0, 9, ChannelPressure{5}),
                         ch(0, 9, PitchBend{16383}),
                         ch(0, 9, PitchBend{0}),
                         {0, EndOfTrack{}}}});
  const Bytes bytes = write(smf);
  const auto back = read(bytes);
  // Must stop the test here, since the next line dereferences the result.
  ASSERT_TRUE(back) << to_string(back.error());
  EXPECT_EQ(*back, smf);

  // Covers the four frame rates in the division field. These files have no tracks, so a header
  // alone must also be readable.
  for (const Timing t : {Timing{Timecode{Fps::Fps24, 4}}, Timing{Timecode{Fps::Fps25, 40}},
                         Timing{Timecode{Fps::Fps29_97, 80}}, Timing{Timecode{Fps::Fps30, 100}}}) {
    const Smf tc{.header = {.format = 0, .timing = t}};
    const auto r = read(write(tc));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header, tc.header);
  }
}

TEST(Smf, WriterBytes) {
  Smf smf{.header = {.format = 1, .timing = Metrical{480}}};
  // The skipped events carry 0 + 5 ticks into the Note On, whose own delta is already the 32-bit
  // maximum, so the sum must saturate instead of wrapping to 4. Key 200 is masked to 72, the 0x48
  // expected below.
  smf.tracks.push_back({{{0, Tempo{500'000}},
                         {0, Skipped{}},
                         {5, Skipped{}},
                         ch(0xFFFFFFFF, 2, NoteOn{200, 64}),
                         {0, EndOfTrack{}}}});
  const Bytes expected =
      file(header(1, 1, 480), {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                // a delta past 28 bits saturates
                                0xFF, 0xFF, 0xFF, 0x7F, 0x92, 0x48, 0x40, 0x00, 0xFF, 0x2F, 0x00}});
  EXPECT_EQ(write(smf), expected);

  // Deltas of skipped events move to the next event.
  Smf carry{.header = {.format = 1, .timing = Metrical{480}}};
  // 100 + 28 = 128, the first delta that needs two bytes, 0x81 0x00. The list has no EndOfTrack,
  // and the writer adds none.
  carry.tracks.push_back({{{100, Skipped{}}, ch(28, 0, NoteOff{1, 0})}});
  EXPECT_EQ(write(carry), file(header(1, 1, 480), {{0x81, 0x00, 0x80, 0x01, 0x00}}));
}

// Status 0x91 must stay in force after the meta and the sysex, so that the later bytes 60, 0 still
// decode as a Note On for channel 1. The 0xC2 then replaces it, and the running event after it
// takes one data byte instead of two.
TEST(Smf, RunningStatusCarriesAcrossMetaAndSysex) {
  const Bytes bytes = file(header(0, 1, 96), {{
                                                 0x00, 0x91, 60,   100,         // Note On ch 1
                                                 0x10, 62,   90,                // running status
                                                 0x00, 0xFF, 0x01, 1,    'x',   // a text meta
                                                 0x00, 0xF0, 2,    0x43, 0xF7,  // sysex
                                                 0x00, 60,   0,                 // still Note On
                                                 0x81, 0x00, 0xC2, 5,  // program, delta 128
                                                 0x00, 7,              // running, 1 byte
                                                 0x00, 0xFF, 0x2F, 0x00,
                                             }});
  const auto smf = read(bytes);
  ASSERT_TRUE(smf) << to_string(smf.error());
  ASSERT_EQ(smf->tracks.size(), 1u);
  // The text meta and the sysex each keep a place in the list as Skipped. A Note On with velocity
  // 0 stays a NoteOn and is not turned into a NoteOff.
  const std::vector<Event> expected = {ch(0, 1, NoteOn{60, 100}),
                                       ch(0x10, 1, NoteOn{62, 90}),
                                       {0, Skipped{}},
                                       {0, Skipped{}},
                                       ch(0, 1, NoteOn{60, 0}),
                                       ch(128, 2, ProgramChange{5}),
                                       ch(0, 2, ProgramChange{7}),
                                       {0, EndOfTrack{}}};
  EXPECT_EQ(smf->tracks[0].events, expected);
}

TEST(Smf, TheChunksPresentAreRead) {
  const Bytes one_track = {0x00, 0xFF, 0x2F, 0x00};
  // The header promises 5 tracks, 2 are there; an unknown chunk and 7 stray bytes are skipped.
  Bytes bytes = file(header(1, 5, 96), {one_track});
  const Bytes other = chunk("XFIH", {1, 2, 3});
  bytes.insert(bytes.end(), other.begin(), other.end());
  const Bytes second = chunk("MTrk", {0x00, 0x90, 1, 1});  // no End of Track
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Seven bytes are one short of the eight that a chunk's id and length take, so they cannot begin
  // another chunk.
  bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0, 0});
  auto smf = read(bytes);
  ASSERT_TRUE(smf) << to_string(smf.error());
  ASSERT_EQ(smf->tracks.size(), 2u);
  // A track that ends without End of Track is accepted, and the reader does not add the event.
  EXPECT_EQ(smf->tracks[1].events, std::vector<Event>{ch(0, 0, NoteOn{1, 1})});

  // Three tracks under a count of 1; events after End of Track are ignored.
  smf = read(file(header(0, 1, 96), {one_track, {0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90}, one_track}));
  ASSERT_TRUE(smf);
  EXPECT_EQ(smf->tracks.size(), 3u);
  // The bytes 0x00 0x90 after End of Track would be a cut-off note if parsed, so a single event
  // shows that reading stopped there.
  EXPECT_EQ(smf->tracks[1].events.size(), 1u);

  // A longer header chunk: the extra bytes are skipped.
  Bytes long_header = header(1, 0, 96);
  // The length becomes 6 + 2 to match the two bytes appended next. The track is found only if the
  // reader steps by the declared length and not by a fixed 6.
  long_header[7] = 8;
  long_header.insert(long_header.end(), {0xAA, 0xBB});
  smf = read(file(long_header, {one_track}));
  ASSERT_TRUE(smf);
  EXPECT_EQ(smf->tracks.size(), 1u);
}

TEST(Smf, SmpteDivisionAsTheStandardDefinesIt) {
  struct Case {
    std::uint16_t division;
    Fps fps;
    std::uint8_t ticks;
  };
  // The high byte is 256 minus the frames: 0xE8 is 232, so 24, and 0xE3 is 227, so 29, which
  // stands for 29.97. The low byte is the ticks, and 0 is accepted there, unlike a metrical
  // division of 0.
  const Case cases[] = {{0xE728, Fps::Fps25, 40},  // 59176: −25, 40
                        {0xE850, Fps::Fps24, 80},
                        {0xE304, Fps::Fps29_97, 4},
                        {0xE200, Fps::Fps30, 0}};
  for (const auto& c : cases) {
    const auto smf = read(header(0, 0, c.division));
    ASSERT_TRUE(smf) << c.division;
    EXPECT_EQ(smf->header.timing, Timing{(Timecode{c.fps, c.ticks})});
  }
  // An exact comparison: the function must give the float 29.97, not 30000/1001, which rounds to a
  // different float.
  EXPECT_EQ(frames_per_second(Fps::Fps29_97), 29.97f);
}

TEST(Smf, RefusedFiles) {
  const Bytes ok_head = header(1, 1, 96);
  // Takes the bytes by value, so the ok_head shared by the other cases stays whole.
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  Bytes past_end = file(ok_head, {{0x00, 0xFF, 0x2F, 0x00}});
  // The track's length field follows its four id bytes, so offset 7 past the header is its lowest
  // byte.
  past_end[ok_head.size() + 7] = 5;  // claims 5 bytes, 4 follow
  Bytes header_past_end = ok_head;
  // The header claims 7 bytes and only 6 follow, so the length itself runs past the end.
  header_past_end[7] = 7;
  Bytes short_header = ok_head;
  // A length of 4 fits inside the file but is less than the 6 bytes the fields need, which is a
  // different error from a length past the end.
  short_header[7] = 4;
  struct Case {
    const char* what;
    Bytes bytes;
    ReadError error;
    const char* text;
  };
  // Each row pairs bytes with the error and the exact Spanish text expected. The five-byte numbers
  // encode 2^28, the first value that four groups of 7 bits cannot hold. 0xE628 asks for 256 - 230
  // = 26 frames. The row with a meta before the data byte shows that a meta does not set a running
  // status. In "delta cut off" the first note is complete, and the error comes from the lone 0x81,
  // whose continuation bit promises another byte.
  const Case cases[] = {
      {"empty", {}, ReadError::NotSmf, "falta la cabecera MThd"},
      {"RIFF", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, ReadError::NotSmf, "falta la cabecera MThd"},
      {"cut header", cut(ok_head, 11), ReadError::ChunkPastEnd,
       "longitud de bloque más allá del fin del archivo"},
      {"header length past the end", header_past_end, ReadError::ChunkPastEnd,
       "longitud de bloque más allá del fin del archivo"},
      {"header of 4 bytes", short_header, ReadError::ShortHeader, "cabecera MThd incompleta"},
      {"format 3", header(3, 1, 96), ReadError::UnknownFormat,
       "formato desconocido (no es 0, 1 ni 2)"},
      {"division 0", header(1, 1, 0), ReadError::ZeroDivision,
       "división métrica de 0 ticks por negra"},
      {"26 frames", header(1, 1, 0xE628), ReadError::UnknownFps,
       "división SMPTE con fotogramas por segundo desconocidos"},
      {"track length past the end", past_end, ReadError::ChunkPastEnd,
       "longitud de bloque más allá del fin del archivo"},
      {"5-byte delta", file(ok_head, {{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 1}}),
       ReadError::VarLenTooLong, "número de longitud variable de más de 4 bytes"},
      {"5-byte meta length", file(ok_head, {{0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}}),
       ReadError::VarLenTooLong, "número de longitud variable de más de 4 bytes"},
      {"data byte first", file(ok_head, {{0x00, 0x3C, 0x40}}), ReadError::NoRunningStatus,
       "running status sin byte de estado previo"},
      {"data byte after a meta only", file(ok_head, {{0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x40}}),
       ReadError::NoRunningStatus, "running status sin byte de estado previo"},
      {"note cut off", file(ok_head, {{0x00, 0x90, 0x3C}}), ReadError::EventPastChunk,
       "evento cortado por el fin de la pista"},
      {"delta cut off", file(ok_head, {{0x00, 0x90, 0x3C, 0x40, 0x81}}), ReadError::EventPastChunk,
       "evento cortado por el fin de la pista"},
      {"meta body cut off", file(ok_head, {{0x00, 0xFF, 0x03, 0x05, 'a'}}),
       ReadError::EventPastChunk, "evento cortado por el fin de la pista"},
      {"sysex cut off", file(ok_head, {{0x00, 0xF0, 0x05, 0x01}}), ReadError::EventPastChunk,
       "evento cortado por el fin de la pista"},
      {"velocity 200", file(ok_head, {{0x00, 0x90, 0x3C, 0xC8}}), ReadError::DataByteRange,
       "byte de datos mayor que 127"},
      {"clock byte", file(ok_head, {{0x00, 0xF8}}), ReadError::BadStatus,
       "byte de estado de sistema dentro de una pista"},
  };
  for (const auto& c : cases) {
    const auto r = read(c.bytes);
    // Reading error() needs a failed result, so this must be an ASSERT. It ends the whole test,
    // and the rows after an accepted file are not tried.
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_EQ(to_string(r.error()), c.text) << c.what;
  }
}

// The accepted side of the limit: 0x7F ends the number at its fourth byte, and 4 × 7 set bits give
// 0x0FFFFFFF.
TEST(Smf, FourByteDeltasReachTwentyEightBits) {
  const auto smf = read(file(header(1, 1, 96), {{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}}));
  ASSERT_TRUE(smf);
  EXPECT_EQ(smf->tracks[0].events[0].delta, 0x0FFFFFFFu);
}

// A tempo needs three bytes and this one has two. The reader steps over it by its declared length
// and leaves a Skipped event rather than refusing the file.
TEST(Smf, ShortTempoMetaIsSkipped) {
  const auto smf = read(file(header(1, 1, 96), {{0x00, 0xFF, 0x51, 0x02, 0x01, 0x02}}));
  ASSERT_TRUE(smf);
  EXPECT_EQ(smf->tracks[0].events, (std::vector<Event>{{0, Skipped{}}}));
}

}  // namespace
