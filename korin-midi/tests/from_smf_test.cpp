/*
 * Checks the import against fixture files, files built in memory and bare event lists. The FromSmf
 * tests go through from_smf: the fixtures hold bytes on disk, while file_of assembles tracks and
 * runs them through smf::write, so those tests depend on the writer as well. The CollectNotes
 * tests call collect_notes_into_track directly to pin pairing, minimum lengths and order on ties.
 * Expected floats are compared exactly, so they are computed with the same operations as the
 * import.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "korin_midi/smf.hpp"
#include "notes.hpp"

namespace {

using namespace korin_core;
using namespace korin_midi;
namespace smf = plat::smf;
using Bytes = std::vector<std::uint8_t>;

// A fixture that cannot be opened fails the test under its name but does not stop it, since a
// function that returns a value cannot use ASSERT.
Bytes fixture(const char* name) {
  std::ifstream in(std::string(KORIN_FIXTURES_DIR) + "/korin_midi/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// On a refused file it records the reader's message and returns an empty score, so the comparison
// in the caller fails as well instead of reading a missing value.
Score imported(const Bytes& bytes) {
  auto s = from_smf(bytes);
  EXPECT_TRUE(s) << (s ? "" : to_string(s.error()));
  return s ? *s : Score{};
}

using midi_test::note;

// Ticks to beats as the import computes them: ticks × (1 / ticks per beat), in f32. 240 ticks at
// 480 a beat is therefore one ulp above 0.5.
float beats(std::uint32_t ticks, std::uint32_t per_beat) {
  // Multiplies by the reciprocal instead of dividing, because the two can differ in the last bit
  // and the tests compare for equality.
  return static_cast<float>(ticks) * (1.f / static_cast<float>(per_beat));
}

TEST(FromSmf, Format1FromCsvmidi) {
  // Pan -1 comes from controller value 0 and pan 1 from 127; volume 1.27 is 127 / 100.
  Track piano{.name = "Piano ñ", .volume = 1.f, .pan = -1.f};
  piano.notes = {note(60, 0.f, 1.f, 90), note(64, 0.f, 1.f, 80),
                 note(60, beats(240, 480), beats(720, 480), 70)};
  // Named after its position in the file, not in the score: it is the second score track, but the
  // file track before it held no notes and was left out.
  Track unnamed{.name = "track 3", .volume = 1.27f, .pan = 1.f};
  unnamed.notes = {note(36, beats(120, 480), beats(120, 480), 127)};
  const Score expected{.tempo_bpm = 150.f, .tracks = {piano, unnamed}};

  // csvmidi writes running status; the second file has every status byte.
  const Bytes running = fixture("format1.mid");
  const Bytes full = fixture("format1-full-status.mid");
  // Makes sure the first fixture really omits status bytes; with files of equal size the test
  // would not show that running status is read.
  ASSERT_LT(running.size(), full.size());
  EXPECT_EQ(imported(running), expected);
  EXPECT_EQ(imported(full), expected);
}

TEST(FromSmf, Format0SplitsByChannel) {
  // ch5 has no notes and is still expected: splitting by channel keeps each channel that has any
  // message.
  Track ch2{.name = "ch2"}, ch5{.name = "ch5"}, ch9{.name = "ch9"};
  ch2.notes = {note(60, 0.f, 1.f, 90)};
  ch9.notes = {note(36, 0.f, 0.5f, 100), note(38, 1.f, 0.5f, 110)};
  EXPECT_EQ(imported(fixture("format0.mid")),
            (Score{.tempo_bpm = 100.f, .tracks = {ch2, ch5, ch9}}));
}

TEST(FromSmf, TimecodeDivisionIsConvertedAtTheTempo) {
  Track t{.name = "track 1"};
  t.notes = {note(69, 1.f, 0.5f, 100)};
  // Neither fixture changes the default tempo of 120 BPM, so a beat is half a second and 500 ticks
  // a beat means 1000 ticks a second.
  EXPECT_EQ(imported(fixture("smpte25.mid")), (Score{.tracks = {t}}));  // 500 ticks a beat

  // 80 ticks a frame give 80 × 29.97 × 60 / 120 = 1198.8, which rounds to 1199.
  t.notes = {note(69, 1.f, 1.f, 100)};  // 1199 ticks a beat at 29.97 frames per second
  EXPECT_EQ(imported(fixture("smpte2997.mid")), (Score{.tracks = {t}}));
}

Bytes file_of(std::uint16_t format, smf::Timing timing, std::vector<smf::Track> tracks) {
  return smf::write({.header = {format, timing}, .tracks = std::move(tracks)});
}

// The first argument is the delta from the previous event, not an absolute tick, so off(480, ...)
// right after an on makes a note of 480 ticks.
smf::Event on(std::uint32_t delta, std::uint8_t ch, std::uint8_t key, std::uint8_t vel = 100) {
  return {delta, smf::ChannelEvent{ch, smf::NoteOn{key, vel}}};
}
smf::Event off(std::uint32_t delta, std::uint8_t ch, std::uint8_t key) {
  return {delta, smf::ChannelEvent{ch, smf::NoteOff{key, 0}}};
}

TEST(FromSmf, TrackShapes) {
  const smf::Metrical m{480};
  // Notes only in the conductor: no tracks.
  EXPECT_TRUE(imported(file_of(1, m, {{{on(0, 0, 60), off(480, 0, 60)}}})).tracks.empty());
  // No tracks at all: 120 BPM, nothing else.
  EXPECT_EQ(imported(file_of(0, m, {})), Score{});
  EXPECT_EQ(imported(file_of(1, m, {})), Score{});

  // Format 0 with two tracks reads as format 1: the first one gives only the tempo.
  const Score two = imported(file_of(0, m,
                                     {{{{0, smf::Tempo{1'000'000}}, on(0, 0, 50), off(1, 0, 50)}},
                                      {{on(0, 3, 60), off(480, 3, 60)}}}));
  // An ASSERT, because the lines below index the first track.
  ASSERT_EQ(two.tracks.size(), 1u);
  EXPECT_EQ(two.tempo_bpm, 60.f);
  EXPECT_EQ(two.tracks[0].name, "track 1");

  // A tempo of 0 is passed over; a name that is not UTF-8 keeps the last good one.
  const Score named = imported(file_of(2, m,
                                       {{{{0, smf::Tempo{0}}, {0, smf::Tempo{250'000}}}},
                                        {{{0, smf::TrackName{"uno"}},
                                          {0, smf::TrackName{"\xFF"}},
                                          on(0, 0, 60),
                                          off(480, 0, 60)}}}));
  // 60,000,000 / 250,000 = 240, taken from the second tempo event.
  EXPECT_EQ(named.tempo_bpm, 240.f);
  EXPECT_EQ(named.tracks[0].name, "uno");

  // Timecode with 0 ticks per frame: 1 tick a beat.
  const Score tiny = imported(
      file_of(1, smf::Timecode{smf::Fps::Fps30, 0}, {{}, {{on(0, 0, 60), off(2, 0, 60)}}}));
  // The conversion gives 0 ticks a beat, which is raised to 1, so a note of 2 ticks lasts 2 beats.
  EXPECT_EQ(tiny.tracks[0].notes[0].duration, 2.f);
}

// Shows what a round trip changes: volume and pan are reduced to 7 bits, a track without notes
// disappears, an unnamed track gains a name and mute is lost. The note positions chosen fall on
// whole ticks and come back equal.
TEST(FromSmf, ExportedScoresComeBack) {
  Score s{.tempo_bpm = 100.f};
  Track a{.name = "uno", .volume = 1.5f, .pan = 0.25f};
  a.notes = {note(60, 0.f, 1.f, 100), note(61, 0.5f, 0.25f, 1)};
  s.add_track(a);
  s.add_track(Track{.name = "vacía"});
  Track b{.name = ""};
  b.notes = {note(40, 2.f, 4.f, 127)};
  b.mute = true;
  s.add_track(b);

  const Score back = imported(to_smf(s));
  EXPECT_EQ(back.tempo_bpm, 100.f);
  ASSERT_EQ(back.tracks.size(), 2u);
  EXPECT_EQ(back.tracks[0].name, "uno");
  // 1.5 is exported as 150, clamped to 127, and read back as 127 / 100.
  EXPECT_EQ(back.tracks[0].volume, 1.27f);
  EXPECT_EQ(back.tracks[0].pan, 79.f / 127.f * 2.f - 1.f);  // (1.25 × 0.5 × 127) = 79.375
  EXPECT_EQ(back.tracks[0].notes, a.notes);
  // The empty second track was written as file track 2 and dropped on import; this unnamed one was
  // file track 3 and takes its default name from there.
  EXPECT_EQ(back.tracks[1].name, "track 3");
  EXPECT_FALSE(back.tracks[1].mute);
  EXPECT_EQ(back.tracks[1].notes, b.notes);
}

TEST(FromSmf, RefusedFilesSayWhy) {
  struct Case {
    Bytes bytes;
    const char* text;
  };
  // A header chunk of 6 bytes: format 1, one track, 96 ticks a beat. The division is in the last
  // two bytes, so clearing byte 13 makes it 0.
  const Bytes head = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96};
  // The length is given separately from the body so that a case can declare more than it holds, as
  // the first one does with 9 for 4 bytes.
  auto with_track = [&](Bytes body, std::uint8_t length) {
    Bytes b = head;
    b.insert(b.end(), {'M', 'T', 'r', 'k', 0, 0, 0, length});
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  Bytes zero = head;
  zero[13] = 0;
  // Each case has a single fault: no header, a chunk running past the end, four length bytes that
  // all announce another, a data byte where no status came before, and a division of 0.
  const Case cases[] = {
      {{'n', 'o', 'p', 'e'}, "SMF inválido: falta la cabecera MThd"},
      {with_track({0x00, 0xFF, 0x2F, 0x00}, 9),
       "SMF inválido: longitud de bloque más allá del fin del archivo"},
      {with_track({0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 5),
       "SMF inválido: número de longitud variable de más de 4 bytes"},
      {with_track({0x00, 0x40, 0x40}, 3), "SMF inválido: running status sin byte de estado previo"},
      {zero, "SMF inválido: división métrica de 0 ticks por negra"},
  };
  for (const auto& c : cases) {
    const auto r = from_smf(c.bytes);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(to_string(r.error()), c.text);
  }
}

TEST(CollectNotes, PairsFirstInFirstOut) {
  Track t;
  // The first Note Off, at 480, closes the note struck first, at 0 with velocity 100. The second
  // note, struck at 240, is closed at 960 by a Note On of velocity 0 and so lasts 720 ticks.
  const std::vector<TimedEvent> events = {
      {0, 0, smf::NoteOn{60, 100}},  {240, 0, smf::NoteOn{60, 90}},
      {300, 1, smf::NoteOff{60, 0}},  // another channel: nothing open there
      {480, 0, smf::NoteOff{60, 0}}, {960, 0, smf::NoteOn{60, 0}},
      {960, 0, smf::NoteOn{61, 80}},  // never closed
  };
  collect_notes_into_track(t, events, 480);
  EXPECT_EQ(t.notes, (std::vector<ScoreNote>{note(60, 0.f, 1.f, 100),
                                             note(60, beats(240, 480), beats(720, 480), 90)}));
}

TEST(CollectNotes, ShortestNotesAndOrderAmongExistingNotes) {
  Track t;
  t.notes = {note(10, 0.f, 1.f, 1), note(11, 1.f, 1.f, 1)};
  // The list is not in tick order: the notes at tick 0 come last and must still be placed before
  // the one at 1000. Key 72 closes before 71 although it was struck after it, so it comes first on
  // the tie.
  const std::vector<TimedEvent> events = {
      {1000, 0, smf::NoteOn{70, 50}}, {1000, 0, smf::NoteOff{70, 0}},  // same tick: 1 tick long
      {0, 0, smf::NoteOn{71, 50}},    {0, 0, smf::NoteOn{72, 50}},
      {5, 0, smf::NoteOff{72, 0}},    {5, 0, smf::NoteOff{71, 0}},
  };
  collect_notes_into_track(t, events, 1000);
  // Ties keep the notes already there first, then the new ones in the order they closed.
  const float five = beats(5, 1000);
  EXPECT_EQ(t.notes, (std::vector<ScoreNote>{note(10, 0.f, 1.f, 1), note(72, 0.f, five, 50),
                                             note(71, 0.f, five, 50), note(11, 1.f, 1.f, 1),
                                             note(70, beats(1000, 1000), 0.001f, 50)}));

  // A note lasts at least one tick, and at least the shortest note of 0.001 beats: which floor
  // wins depends on the ticks per beat.
  struct Case {
    const char* name;
    std::uint32_t off_tick;
    std::uint32_t ticks_per_beat;
    float duration;
  };
  // At a million ticks a beat one tick is 0.000001 beats, so 0.001 wins; at 480 one tick is about
  // 0.0021 beats and is the larger of the two.
  const Case shortest[] = {
      {"one tick at a million ticks a beat is below the shortest note", 1, 1'000'000, 0.001f},
      {"closed on its own tick at 480 a beat: one tick", 0, 480, beats(1, 480)},
  };
  for (const Case& c : shortest) {
    SCOPED_TRACE(c.name);
    Track tiny;
    const std::vector<TimedEvent> one_tick = {{0, 0, smf::NoteOn{60, 1}},
                                              {c.off_tick, 0, smf::NoteOff{60, 0}}};
    collect_notes_into_track(tiny, one_tick, c.ticks_per_beat);
    ASSERT_EQ(tiny.notes.size(), 1u);
    EXPECT_EQ(tiny.notes[0].duration, c.duration);
  }
}

TEST(CollectNotes, SameOrderAsAddingOneByOne) {
  // Many notes on few starts, closing in a scrambled order.
  std::vector<TimedEvent> events;
  // 2000 notes over 128 keys use channels 0 to 15, so no channel and key pair repeats and each
  // Note Off has one possible partner. The starts take only five values, 0 to 400, which makes 400
  // notes tie on each.
  for (std::uint32_t i = 0; i < 2000; ++i) {
    const auto key = static_cast<std::uint8_t>(i % 128);
    const auto ch = static_cast<std::uint8_t>(i / 128);
    events.push_back({(i * 7919) % 5 * 100, ch, smf::NoteOn{key, 1}});
  }
  for (std::uint32_t i = 0; i < 2000; ++i) {
    // 7919 shares no factor with 2000, so j takes each value from 0 to 1999 once: all the notes
    // close, in a scrambled order.
    const std::uint32_t j = (i * 7919) % 2000;
    events.push_back({1000, static_cast<std::uint8_t>(j / 128),
                      smf::NoteOff{static_cast<std::uint8_t>(j % 128), 0}});
  }
  Track fast;
  collect_notes_into_track(fast, events, 100);
  // The plain way: Track::add for each note as it closes.
  Track slow;
  // Must walk j in the same order as the Note Offs above, because the order of closing decides the
  // ties.
  for (std::uint32_t i = 0; i < 2000; ++i) {
    const std::uint32_t j = (i * 7919) % 2000;
    // Scales by 1 / 100 as the import does, since the notes are compared exactly.
    const float start = static_cast<float>((j * 7919) % 5 * 100) * (1.f / 100.f);
    slow.add(ScoreNote::make(Pitch{static_cast<std::uint8_t>(j % 128)}, start,
                             (1000.f - start * 100.f) * (1.f / 100.f), 1));
  }
  EXPECT_EQ(fast.notes, slow.notes);
}

}  // namespace
