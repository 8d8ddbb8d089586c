/*
 * Checks the export by reading its bytes back, first with plat::smf::read and finally with the
 * external midicsv program, which shares no code with the writer. Most tests build a small score,
 * pass it through read_back and compare events; events_of turns the deltas back into absolute
 * ticks so that expectations can be written as positions. File track 0 is the conductor, so score
 * track i is found at i + 1. The last test needs midicsv installed and a writable /tmp.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "korin_midi/smf.hpp"
#include "notes.hpp"

namespace {

using namespace korin_core;
using namespace korin_midi;
namespace smf = plat::smf;
using Bytes = std::vector<std::uint8_t>;

using midi_test::note;

// An unreadable export fails here and yields an empty file.
smf::Smf read_back(const Score& s) {
  auto file = smf::read(to_smf(s));
  EXPECT_TRUE(file);
  return file ? *file : smf::Smf{};
}

// The channel events of a file track with absolute ticks.
std::vector<TimedEvent> events_of(const smf::Track& t) {
  std::vector<TimedEvent> out;
  // Sums the deltas as written, so a clipped gap shows up as an earlier tick than the score asked
  // for.
  std::uint32_t tick = 0;
  for (const auto& e : t.events) {
    tick += e.delta;
    if (const auto* c = std::get_if<smf::ChannelEvent>(&e.kind)) {
      out.push_back({tick, c->channel, c->message});
    }
  }
  return out;
}

// --- export ---

TEST(ToSmf, EmptyScoreIsAConductorTrackAt480) {
  const auto file = read_back(Score{});
  EXPECT_EQ(file.header, (smf::Header{1, smf::Metrical{480}}));
  ASSERT_EQ(file.tracks.size(), 1u);
  EXPECT_EQ(file.tracks[0].events,
            (std::vector<smf::Event>{{0, smf::Tempo{500'000}}, {0, smf::EndOfTrack{}}}));
}

TEST(ToSmf, TempoIsMicrosecondsPerBeatWithinItsBytes) {
  struct Case {
    float bpm;
    std::uint32_t micros;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // 0, -5 and NaN all fall to the tiny floor tempo, whose huge beat length is cut to the
  // three-byte maximum. 90 BPM shows that the fraction of 666,666.67 is dropped.
  const Case cases[] = {
      {120.f, 500'000}, {90.f, 666'666},           {0.f, 0xFFFFFF},
      {-5.f, 0xFFFFFF}, {std::nanf(""), 0xFFFFFF}, {1e9f, 1},  // 0.06 µs: never written as 0
      {inf, 1},
  };
  for (const auto& c : cases) {
    const auto file = read_back(Score{.tempo_bpm = c.bpm});
    EXPECT_EQ(std::get<smf::Tempo>(file.tracks[0].events[0].kind).micros_per_beat, c.micros)
        << c.bpm;
  }
}

TEST(ToSmf, NotesBecomeNoteOnAndOffTicks) {
  Score s;
  Track t;
  // In turn: an ordinary note, one of zero length that is stretched to one tick (960 to 961), and
  // one whose pitch and velocity of 200 are both limited to 127.
  t.notes = {note(60, 1.f, 0.5f), note(62, 2.f, 0.f), note(200, 3.f, 1.f, 200),
             note(64, 3.f, 1.f, 0) /* velocity 0: left out */};
  s.add_track(t);
  const auto file = read_back(s);
  ASSERT_EQ(file.tracks.size(), 2u);
  const std::vector<TimedEvent> expected = {
      {480, 0, smf::NoteOn{60, 100}},   {720, 0, smf::NoteOff{60, 64}},
      {960, 0, smf::NoteOn{62, 100}},   {961, 0, smf::NoteOff{62, 64}},
      {1440, 0, smf::NoteOn{127, 127}}, {1920, 0, smf::NoteOff{127, 64}},
  };
  EXPECT_EQ(events_of(file.tracks[1]), expected);
  EXPECT_EQ(std::get<smf::EndOfTrack>(file.tracks[1].events.back().kind), smf::EndOfTrack{});
}

TEST(ToSmf, EventsSortStablyByTickAcrossNotes) {
  Score s;
  Track t;
  // A long note and a short one inside it; a negative start is tick 0.
  t.notes = {note(50, -1.f, 1.5f), note(60, 0.f, 2.f), note(61, 0.5f, 0.5f)};
  s.add_track(t);
  const std::vector<TimedEvent> expected = {
      {0, 0, smf::NoteOn{50, 100}},   {0, 0, smf::NoteOn{60, 100}},
      {240, 0, smf::NoteOff{50, 64}}, {240, 0, smf::NoteOn{61, 100}},
      {480, 0, smf::NoteOff{61, 64}}, {960, 0, smf::NoteOff{60, 64}},
  };
  EXPECT_EQ(events_of(read_back(s).tracks[1]), expected);
}

TEST(ToSmf, HugeDeltasSaturateAndKeepTheOrder) {
  Score s;
  Track t;
  // A million beats is tick 480,000,000. At 1e12 beats both start and end saturate to the last
  // tick, where only the stable sort keeps them in order.
  t.notes = {note(60, 0.f, 1.f), note(61, 1'000'000.f, 1.f), note(62, 1e12f, 1.f)};
  s.add_track(t);
  const auto file = read_back(s);
  std::uint32_t last = 0;
  for (const auto& e : events_of(file.tracks[1])) {
    EXPECT_GE(e.tick, last);
    last = e.tick;
  }
  const auto& ev = file.tracks[1].events;
  EXPECT_EQ(ev[2].delta, 0x0FFFFFFFu);  // 480,000,000 − 480 does not fit 28 bits
  // The delta after a clipped one is measured from the real tick, so the note keeps its length of
  // one beat.
  EXPECT_EQ(ev[3].delta, 480u);
}

TEST(ToSmf, ChannelsSkipTheDrumChannel) {
  Score s;
  for (int i = 0; i < 17; ++i) {
    Track t;
    t.notes = {note(60, 0.f, 1.f)};
    s.add_track(t);
  }
  const auto file = read_back(s);
  ASSERT_EQ(file.tracks.size(), 18u);
  // 17 tracks go through the 15 usable channels once and begin again, which covers both the jump
  // from 8 to 10 and the return to 0.
  const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0, 1};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(events_of(file.tracks[std::size_t(i) + 1])[0].channel, expected[i]) << i;
  }
}

TEST(ToSmf, NameVolumeAndPanOnlyWhenTheyDiffer) {
  struct Case {
    std::string name;
    float volume, pan;
    std::vector<smf::EventKind> head;  // events before End of Track
  };
  auto cc = [](std::uint8_t c, std::uint8_t v) {
    return smf::EventKind{smf::ChannelEvent{0, smf::ControlChange{c, v}}};
  };
  // Covers values inside the 0.001 tolerance, ordinary ones and ones out of range: a volume of -2
  // is written as 0 and a pan of 5 as 127. NaN passes neither comparison, so no controller
  // appears.
  const Case cases[] = {
      {"", 1.0005f, 0.0005f, {}},
      {"bajo", 0.5f, -1.f, {smf::TrackName{"bajo"}, cc(7, 50), cc(10, 0)}},
      {"", 1.5f, 1.f, {cc(7, 127), cc(10, 127)}},
      {"", -2.f, 5.f, {cc(7, 0), cc(10, 127)}},
      {"", 1.f, 0.5f, {cc(10, 95)}},  // (1.5 × 0.5 × 127) = 95.25
      {"", std::nanf(""), std::nanf(""), {}},
  };
  for (const auto& c : cases) {
    Score s;
    s.add_track(Track{.name = c.name, .volume = c.volume, .pan = c.pan});
    const auto file = read_back(s);
    std::vector<smf::EventKind> head;
    for (const auto& e : file.tracks[1].events) {
      EXPECT_EQ(e.delta, 0u);
      if (!std::holds_alternative<smf::EndOfTrack>(e.kind)) head.push_back(e.kind);
    }
    EXPECT_EQ(head, c.head) << c.volume << " " << c.pan;
  }
}

// midicsv (Debian) reads what we write.
std::string midicsv(const Bytes& bytes) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a modifiable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/korin_midi_XXXXXX";
  if (!mkdtemp(dir)) return {};
  const std::filesystem::path path = std::filesystem::path(dir) / "out.mid";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before midicsv opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string out;
  // If the program cannot be run the output stays empty, and the comparison in the test fails.
  if (FILE* p = popen(("midicsv " + path.string()).c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(ToSmf, MidicsvReadsTheExport) {
  Score s{.tempo_bpm = 90.f};
  Track lead{.name = "Melodía", .volume = 0.8f};
  lead.notes = {note(72, 0.f, 0.5f, 90), note(74, 0.5f, 0.25f, 91)};
  s.add_track(lead);
  for (int i = 1; i < 10; ++i)
    s.add_track(Track{});
  // The tenth score track is the eleventh in the file, counting from 1 as midicsv does, and the
  // first to skip channel 9: it plays on 10.
  s.tracks[9].notes = {note(36, 1.f, 1.f, 127)};
  // (0.5 × 0.5 × 127) = 31.75, written as 32.
  s.tracks[9].pan = -0.5f;

  std::string expected =
      "0, 0, Header, 1, 11, 480\n"
      "1, 0, Start_track\n"
      "1, 0, Tempo, 666666\n"
      "1, 0, End_track\n"
      "2, 0, Start_track\n"
      "2, 0, Title_t, \"Melodía\"\n"
      "2, 0, Control_c, 0, 7, 80\n"
      "2, 0, Note_on_c, 0, 72, 90\n"
      "2, 240, Note_off_c, 0, 72, 64\n"
      "2, 240, Note_on_c, 0, 74, 91\n"
      "2, 360, Note_off_c, 0, 74, 64\n"
      "2, 360, End_track\n";
  // The eight tracks left at their defaults appear with nothing between start and end: no title,
  // volume or pan.
  for (int t = 3; t <= 10; ++t) {
    const std::string n = std::to_string(t);
    expected += n + ", 0, Start_track\n" + n + ", 0, End_track\n";
  }
  expected +=
      "11, 0, Start_track\n"
      "11, 0, Control_c, 10, 10, 32\n"
      "11, 480, Note_on_c, 10, 36, 127\n"
      "11, 960, Note_off_c, 10, 36, 64\n"
      "11, 960, End_track\n"
      "0, 0, End_of_file\n";
  EXPECT_EQ(midicsv(to_smf(s)), expected);
}

}  // namespace
