// The score file: layout and number forms, the reading rules and their exact error texts.
#include "korin_core/score_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "korin_core/json_forms.hpp"
#include "plat/json.hpp"

namespace {

using namespace korin_core;

// One of everything the file can hold.
Score full_score() {
  // Fields left alone here still show in the expected text, because none is skipped for holding
  // its default.
  Score s;
  s.tempo_bpm = 96.f;
  s.key = Scale::natural_minor(PitchClass::A);
  s.master_delay = DelayParams{0.75f, 0.3f, 0.25f};
  // The mix is small enough to be written with an exponent, 1e-7, so the layout covers that form
  // next to plain decimals.
  s.master_reverb = ReverbParams{0.5f, 0.1f, 1e-7f};
  // The second name holds quotes and a line feed, which must come out as escapes for the text to
  // stay valid JSON. Accented letters, as in the track name below, are written as they are.
  s.sections = {SectionMarker{"Intro", 0.f}, SectionMarker{"Coro \"A\"\n", 16.f}};

  Track lead;
  lead.name = "Melodía";
  lead.notes = {ScoreNote::make(Pitch{69}, 0.f, 0.5f, 100),
                ScoreNote::make(Pitch{72}, 0.5f, 1.f, 90)};
  // Only the wave is changed, so the other eight entries under "instrument" pin the patch
  // defaults, from "Seno" to a gain of 1.0.
  lead.instrument = Patch{};
  lead.instrument->wave = Wave::Triangle;
  lead.volume = 0.8f;
  lead.pan = -0.25f;
  lead.volume_automation = AutomationLane{{{0.f, 1.f}, {8.f, 0.5f}}};

  // Each optional part is filled in one track and unset in the other: instrument and volume
  // automation in the first, audio, wave and pan automation in this one. Both the object form and
  // the null form of each are pinned that way.
  Track voice;
  voice.name = "Voz";
  voice.view = TrackView::Onda;
  voice.visible = false;
  voice.mute = true;
  voice.solo = true;
  // The samples stay empty because the text has no key for them. The formant shift is not set
  // below and shows as 0.0.
  voice.audio = AudioClip{};
  voice.audio->hash = "ab12";
  voice.audio->sample_rate = 44100;
  voice.audio->start_beat = 4.f;
  voice.audio->pitch_semitones = -2.f;
  // The braces nest the layer, its list of ops, the op and the variant it holds. In the text, each
  // op becomes an object whose single key names the variant.
  voice.wave = WaveLayer{{WaveOp{WaveOp::Gain{4.f, 8.f, 0.5f}}, WaveOp{WaveOp::FadeIn{0.f, 1.f}}}};
  // A lane without points differs from no lane: it is written as an object with an empty list,
  // where an unset lane gives null.
  voice.pan_automation = AutomationLane{};

  s.tracks = {lead, voice};
  return s;
}

// Two spaces per level, every key in declaration order, each array element on its own line.
const char* const kFullScoreText = R"json({
  "tempo_bpm": 96.0,
  "key": {
    "root": "A",
    "intervals": [
      0,
      2,
      3,
      5,
      7,
      8,
      10
    ]
  },
  "master_delay": {
    "time_beats": 0.75,
    "feedback": 0.3,
    "mix": 0.25
  },
  "master_reverb": {
    "room_size": 0.5,
    "damping": 0.1,
    "mix": 1e-7
  },
  "sections": [
    {
      "name": "Intro",
      "start_beat": 0.0
    },
    {
      "name": "Coro \"A\"\n",
      "start_beat": 16.0
    }
  ],
  "tracks": [
    {
      "name": "Melodía",
      "notes": [
        {
          "pitch": 69,
          "start": 0.0,
          "duration": 0.5,
          "velocity": 100
        },
        {
          "pitch": 72,
          "start": 0.5,
          "duration": 1.0,
          "velocity": 90
        }
      ],
      "view": "Midi",
      "visible": true,
      "wave": null,
      "audio": null,
      "instrument": {
        "name": "Seno",
        "wave": "Triangle",
        "attack": 0.01,
        "decay": 0.1,
        "sustain": 0.8,
        "release": 0.2,
        "cutoff_hz": 20000.0,
        "detune_cents": 0.0,
        "gain": 1.0
      },
      "volume": 0.8,
      "mute": false,
      "solo": false,
      "pan": -0.25,
      "volume_automation": {
        "points": [
          {
            "beat": 0.0,
            "value": 1.0
          },
          {
            "beat": 8.0,
            "value": 0.5
          }
        ]
      },
      "pan_automation": null
    },
    {
      "name": "Voz",
      "notes": [],
      "view": "Onda",
      "visible": false,
      "wave": {
        "ops": [
          {
            "Gain": {
              "from": 4.0,
              "to": 8.0,
              "factor": 0.5
            }
          },
          {
            "FadeIn": {
              "from": 0.0,
              "to": 1.0
            }
          }
        ]
      },
      "audio": {
        "hash": "ab12",
        "sample_rate": 44100,
        "start_beat": 4.0,
        "pitch_semitones": -2.0,
        "formant_semitones": 0.0
      },
      "instrument": null,
      "volume": 1.0,
      "mute": true,
      "solo": true,
      "pan": 0.0,
      "volume_automation": null,
      "pan_automation": {
        "points": []
      }
    }
  ]
})json";

TEST(ScoreJson, WritesTheDocumentLayout) {
  // The whole text is compared, so a moved key, a changed indent or another number form fails here
  // even if the reader would still accept it.
  EXPECT_EQ(write_score_json(full_score()), kFullScoreText);
  // With nothing set, all six keys are still written: unset optionals as null, and empty lists as
  // [] on one line instead of being opened over two.
  EXPECT_EQ(write_score_json(Score{}),
            "{\n  \"tempo_bpm\": 120.0,\n  \"key\": null,\n  \"master_delay\": null,\n"
            "  \"master_reverb\": null,\n  \"sections\": [],\n  \"tracks\": []\n}");
}

TEST(ScoreJson, WriteReadWriteIsByteIdentical) {
  Score odd;
  // The largest finite float has to survive the trip and not be refused as out of range.
  odd.tempo_bpm = std::numeric_limits<float>::max();
  Track t;
  // A two-byte UTF-8 letter followed by two control characters. JSON allows neither of those raw
  // inside a string, so they must be escaped on writing and decoded on reading.
  t.name = "ü\t\x01";
  // Out of start order, beyond the MIDI range, extreme floats: all kept as they stand.
  t.notes = {ScoreNote::make(Pitch{200}, 8.f, -1.f, 255),
             ScoreNote::make(Pitch{0}, -0.f, 1e-45f, 0),
             ScoreNote::make(Pitch{60}, 0.1f, 1e13f, 127),
             ScoreNote::make(Pitch{61}, 3e38f, 0.000001f, 1)};
  // A range that ends before it begins and a negative factor: both come back as given, since
  // neither direction checks or reorders ops.
  t.wave = WaveLayer{{WaveOp{WaveOp::Silence{1.f, 0.f}}, WaveOp{WaveOp::Gain{0.f, 1.f, -2.f}},
                      WaveOp{WaveOp::FadeOut{2.f, 3.f}}}};
  // The default track beside it covers a track in which nothing has been set.
  odd.tracks = {t, Track{}};

  // This score also holds audio in memory, both current and backup, which the value read back must
  // lack.
  Score with_samples = full_score();
  with_samples.tracks[1].audio->samples = Samples{0.5f, -0.5f};
  with_samples.tracks[1].audio->original = Samples{0.25f};

  for (const Score& s : {full_score(), Score{}, odd, with_samples}) {
    const std::string text = write_score_json(s);
    const auto back = read_score_json(text);
    // A failed read has to end the test here, because the lines below dereference the result.
    ASSERT_TRUE(back) << to_string(back.error()) << "\n" << text;
    // Text and value are both compared, as each misses something. A field the writer left out
    // would still give equal texts, and the -0.0 start of the second note equals 0.0 as a value,
    // so only the text shows a lost sign.
    EXPECT_EQ(write_score_json(*back), text);
    // The loop strips samples and backup from a copy, which gives the value reading should
    // produce. Scores without audio in memory pass through it unchanged.
    Score expected = s;
    for (Track& track : expected.tracks) {
      if (track.audio) {
        track.audio->samples = Samples{};  // audio data never enters the document
        track.audio->original.reset();
      }
    }
    EXPECT_EQ(*back, expected);
  }
}

TEST(ScoreJson, FloatsInTheirShortestForm) {
  struct Case {
    const char* read;
    float value;
    const char* written;
  };
  // The written column fixes when an exponent appears: 0.000001 stays plain while 1e-7 does not.
  // Whole numbers keep ".0", positive exponents carry a plus, and an exponent needs no ".0" before
  // it. A number too small for a float reads as zero, whereas one too large is an error in the
  // table of refused texts.
  const Case cases[] = {
      {"120", 120.f, "120.0"},
      {"120.0", 120.f, "120.0"},
      {"0.1", 0.1f, "0.1"},
      {"1e13", 1e13f, "1e+13"},
      {"0.000001", 0.000001f, "0.000001"},
      {"1e-7", 1e-7f, "1e-7"},
      {"1.5E-7", 1.5e-7f, "1.5e-7"},
      {"3.0e38", 3e38f, "3e+38"},
      // The largest float's shortest text is just above it as a double, and still reads.
      {"3.4028235e+38", std::numeric_limits<float>::max(), "3.4028235e+38"},
      // Text → nearest double → nearest float: the double here is the midpoint 1 + 2^-24, which
      // ties to 1.0 (a direct float reading would give the next float up).
      {"1.00000005960464477539062500001", 1.f, "1.0"},
      // Never through an integer: beyond 64 bits is still a number, and "-0" keeps its sign.
      {"100000000000000000000", 1e20f, "1e+20"},
      {"-0", -0.f, "-0.0"},
      {"1e-50", 0.f, "0.0"},
  };
  for (const Case& c : cases) {
    // The number is spliced into the smallest valid score, so a failure can only come from the
    // number itself.
    const auto s =
        read_score_json(std::string(R"({"tempo_bpm": )") + c.read + R"(, "tracks": []})");
    ASSERT_TRUE(s) << c.read << ": " << to_string(s.error());
    EXPECT_EQ(s->tempo_bpm, c.value) << c.read;
    // -0.0 and 0.0 compare equal, so the check above would let a lost sign pass.
    EXPECT_EQ(std::signbit(s->tempo_bpm), std::signbit(c.value)) << c.read;
    Score back = *s;
    // The search includes the key before and the comma after the number. Without the comma, "1.0"
    // would also be found at the start of a longer number such as "1.05".
    EXPECT_NE(write_score_json(back).find(std::string("\"tempo_bpm\": ") + c.written + ","),
              std::string::npos)
        << c.read;
  }
}

// Where the text shows "§" the error is expected: that character's line and column (the marker
// itself is taken out before reading).
struct Expect {
  // The JSON to read, with at most one marker in it.
  std::string text;
  // The message without its position if the text has a marker; without one, it is compared as it
  // stands.
  std::string error;
};

std::string with_marker_position(const Expect& e, std::string& text) {
  const std::string marker = "§";
  const std::size_t at = e.text.find(marker);
  text = e.text;
  if (at == std::string::npos) return e.error;
  // The marker takes two bytes in UTF-8, so its whole size is removed. Afterwards the same index
  // points at the character the marker stood in front of.
  text.erase(at, marker.size());
  // Looks for the last line feed before the marked character. At index 0, at - 1 would wrap round
  // to the largest value and the search would cover the whole text, finding a line feed that comes
  // later.
  const std::size_t last_lf = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
  const std::size_t start = last_lf == std::string::npos ? 0 : last_lf + 1;
  // Lines count from 1, and only line feeds before the marked character add to them; a marked line
  // feed would still belong to the line it ends.
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
  const std::size_t column = at - start + (at < text.size() ? 1 : 0);
  return e.error + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Wraps a track in the smallest valid score, so that only the track can be at fault. Positions are
// worked out after wrapping, so the columns include this prefix.
std::string score_with_track(const std::string& track) {
  return R"({"tempo_bpm": 120, "tracks": [)" + track + "]}";
}

// Nests a second time: the note goes into a minimal track, and that into a minimal score.
std::string score_with_note(const std::string& note) {
  return score_with_track(R"({"name": "t", "notes": [)" + note + "]}");
}

// The keys of a note other than pitch, without braces, so that a case can put its own pitch in
// front and add further keys behind.
const std::string kNote = R"("start": 0, "duration": 1, "velocity": 100)";

TEST(ScoreJson, RefusedTextsSayWhatAndWhere) {
  // A wrong value is reported where it starts: in {"tempo_bpm": null} that is column 15. For
  // positional forms, the length in the message is the index of the first element that is required
  // but absent. [120] is therefore "length 5": the four elements after the tempo have defaults,
  // and tracks, at index 5, has none. A number with a point or an exponent counts as floating
  // point even if it is whole, so 6e1 is refused for a byte and shown as 60.0.
  const Expect cases[] = {
      // The document as a whole.
      {"§", "EOF while parsing a value"},
      {"§\xEF\xBB\xBF{}", "expected value"},
      {R"({"tempo_bpm": 1, "tracks": []} §x)", "trailing characters"},
      {R"({"tempo_bpm": 1, "tracks": []}§})", "trailing characters"},
      {R"({"tempo_bpm": 1, "tracks": [],§})", "trailing comma"},
      {R"({"tempo_bpm": 1, "tracks": [] §/* no comments */})", "expected `,` or `}`"},
      {R"({§tempo_bpm: 1})", "key must be a string"},
      // Missing keys: at the closing brace, the first missing one in key order.
      {R"({"tracks": []§})", "missing field `tempo_bpm`"},
      {R"({"tempo_bpm": 1§})", "missing field `tracks`"},
      {"{\n  \"sections\": []\n§}", "missing field `tempo_bpm`"},
      {score_with_track(R"({"name": "x"§})"), "missing field `notes`"},
      {score_with_note(R"({"pitch": 60, "start": 0, "duration": 1§})"), "missing field `velocity`"},
      // A known key twice, at the second one; unknown keys may repeat.
      {R"({"tempo_bpm": 1, "tracks": [], §"tempo_bpm": 2})", "duplicate field `tempo_bpm`"},
      {score_with_note(R"({"pitch": 60, )" + kNote + R"(, §"pitch": 61})"),
       "duplicate field `pitch`"},
      // null only where the tables show it, never in place of a default.
      {R"({"tempo_bpm": 1, "sections": §null, "tracks": []})",
       "invalid type: null, expected a sequence"},
      {R"({"tempo_bpm": §null, "tracks": []})", "invalid type: null, expected f32"},
      {score_with_track(R"({"name": "x", "notes": [], "volume": §null})"),
       "invalid type: null, expected f32"},
      {score_with_track(R"({"name": "x", "notes": [], "visible": §null})"),
       "invalid type: null, expected a boolean"},
      {score_with_track(R"({"name": §null, "notes": []})"),
       "invalid type: null, expected a string"},
      {score_with_track(R"({"name": "x", "notes": [], "view": §null})"), "expected value"},
      {score_with_track(R"({"name": "x", "notes": §null})"),
       "invalid type: null, expected a sequence"},
      // Types of records and lists.
      {R"(§"score")", "invalid type: string \"score\", expected struct Score"},
      {R"({"tempo_bpm": 1, "tracks": §{}})", "invalid type: map, expected a sequence"},
      {R"({"tempo_bpm": 1, "key": §"C", "tracks": []})",
       "invalid type: string \"C\", expected struct Scale"},
      {R"({"tempo_bpm": 1, "master_delay": [1, 2§], "tracks": []})",
       "invalid length 2, expected struct DelayParams with 3 elements"},
      {score_with_track(R"({"name": "x", "notes": [], "audio": §true})"),
       "invalid type: boolean `true`, expected struct AudioClip"},
      {R"({"tempo_bpm": §"fast", "tracks": []})", "invalid type: string \"fast\", expected f32"},
      // Bytes: integers only, 0..255; the sample rate 0..4294967295.
      {score_with_note(R"({"pitch": §256, )" + kNote + "}"),
       "invalid value: integer `256`, expected u8"},
      {score_with_note(R"({"pitch": §-1, )" + kNote + "}"),
       "invalid value: integer `-1`, expected u8"},
      {score_with_note(R"({"pitch": §60.0, )" + kNote + "}"),
       "invalid type: floating point `60.0`, expected u8"},
      {score_with_note(R"({"pitch": §6e1, )" + kNote + "}"),
       "invalid type: floating point `60.0`, expected u8"},
      {score_with_note(R"({"pitch": 60, "start": 0, "duration": 1, "velocity": §127.5})"),
       "invalid type: floating point `127.5`, expected u8"},
      {score_with_note(R"({"pitch": 60, "start": 0, "duration": 1, "velocity": §300})"),
       "invalid value: integer `300`, expected u8"},
      {score_with_track(
           R"({"name": "v", "notes": [], "audio": {"sample_rate": §44100.0, "start_beat": 0}})"),
       "invalid type: floating point `44100.0`, expected u32"},
      {score_with_track(
           R"({"name": "v", "notes": [], "audio": {"sample_rate": §4294967296, "start_beat": 0}})"),
       "invalid value: integer `4294967296`, expected u32"},
      {score_with_track(R"({"name": "v", "notes": [], "audio": {"sample_rate": 8000§}})"),
       "missing field `start_beat`"},
      // Floats: beyond the 32-bit range is refused rather than read as an infinity.
      {R"({"tempo_bpm": §3.4028236e+38, "tracks": []})", "number out of range"},
      {R"({"tempo_bpm": §-1e39, "tracks": []})", "number out of range"},
      {R"({"tempo_bpm": §1e400, "tracks": []})", "number out of range"},
      {R"({"tempo_bpm": 1.§e2, "tracks": []})", "invalid number"},
      // Enumerations.
      {score_with_track(R"({"name": "x", "notes": [], "view": §"onda"})"),
       "unknown variant `onda`, expected `Midi` or `Onda`"},
      {score_with_track(R"({"name": "x", "notes": [], "view": {§"Wave": null}})"),
       "unknown variant `Wave`, expected `Midi` or `Onda`"},
      {score_with_track(R"({"name": "x", "notes": [], "view": {"Onda": §1}})"),
       "invalid type: integer `1`, expected unit variant TrackView::Onda"},
      {score_with_track(R"({"name": "x", "notes": [], "view": {"Onda": null§, "x": 1}})"),
       "expected value"},
      {score_with_track(R"({"name": "x", "notes": [], "view": {§}})"), "expected value"},
      {score_with_track(R"({"name": "x", "notes": [], "view": §0})"), "expected value"},
      {score_with_track(
           R"({"name": "x", "notes": [], "instrument": {"name": "p", "wave": §"Sinus"}})"),
       "unknown variant `Sinus`, expected one of `Sine`, `Square`, `Saw`, `Triangle`"},
      {R"({"tempo_bpm": 1, "key": {"root": §"Db", "intervals": []}, "tracks": []})",
       "unknown variant `Db`, expected one of `C`, `Cs`, `D`, `Ds`, `E`, `F`, `Fs`, `G`, `Gs`, "
       "`A`, `As`, `B`"},
      {R"({"tempo_bpm": 1, "key": {"root": "C"§}, "tracks": []})", "missing field `intervals`"},
      {R"({"tempo_bpm": 1, "key": {"root": "C", "intervals": [0, §256]}, "tracks": []})",
       "invalid value: integer `256`, expected u8"},
      // Waveform ops: a one-key object naming the variant.
      {score_with_track(R"({"name": "x", "notes": [], "wave": {"ops": [§"Silence"]}})"),
       "invalid type: unit variant, expected struct variant"},
      {score_with_track(
           R"({"name": "x", "notes": [], "wave": {"ops": [{"Gain": {"from": 1.0, "to": 2.0§}}]}})"),
       "missing field `factor`"},
      {score_with_track(R"({"name": "x", "notes": [], "wave": {"ops": [{"Gain": [1, 2§]}]}})"),
       "invalid length 2, expected struct variant WaveOp::Gain with 3 elements"},
      {score_with_track(R"({"name": "x", "notes": [], "wave": {"ops": [{§"Mute": {}}]}})"),
       "unknown variant `Mute`, expected one of `Silence`, `Gain`, `FadeIn`, `FadeOut`"},
      {score_with_track(
           R"({"name": "x", "notes": [], "wave": {"ops": [{"FadeIn": [0, 1]§, "FadeOut": [1, 2]}]}})"),
       "expected value"},
      {score_with_track(R"({"name": "x", "notes": [], "wave": {"ops": [{"Silence": §5}]}})"),
       "invalid type: integer `5`, expected struct variant WaveOp::Silence"},
      // Positional forms: too short at the closing bracket, too long at the extra element.
      {score_with_note("[60, 0.0§]"),
       "invalid length 2, expected struct ScoreNote with 4 elements"},
      {score_with_note("[60, 0.0, 1.0, 100, §5]"), "trailing characters"},
      {score_with_track(R"([§])"), "invalid length 0, expected struct Track with 13 elements"},
      {"[120§]", "invalid length 5, expected struct Score with 6 elements"},
      {R"({"tempo_bpm": 1, "sections": [["A"§]], "tracks": []})",
       "invalid length 1, expected struct SectionMarker with 2 elements"},
      // Strings.
      {score_with_track("{\"name\": \"a§\tb\", \"notes\": []}"),
       "control character (\\u0000-\\u001F) found while parsing a string"},
      {score_with_track(R"({"name": "\§q", "notes": []})"), "invalid escape"},
  };
  for (const Expect& c : cases) {
    std::string text;
    const std::string want = with_marker_position(c, text);
    const auto s = read_score_json(text);
    // Reading must have failed before error() may be used, so a text that is accepted ends the
    // test here.
    ASSERT_FALSE(s) << text;
    // Message and position are compared as one string, so the right complaint in the wrong place
    // fails too.
    EXPECT_EQ(to_string(s.error()), want) << text;
  }
}

TEST(ScoreJson, MissingKeysTakeTheirDefaults) {
  // Three tracks that give little more than name and notes: one as an object, one by position that
  // stops after those two elements, and one with a clip that has only its two required keys.
  const auto s = read_score_json(
      R"({"tempo_bpm": 90, "tracks": [{"name": "Bajo", "notes": []}, ["Pad", []],
          {"name": "Voz", "notes": [], "audio": {"sample_rate": 22050, "start_beat": 2}}]})");
  ASSERT_TRUE(s) << to_string(s.error());
  EXPECT_EQ(s->key, std::nullopt);
  EXPECT_EQ(s->master_delay, std::nullopt);
  EXPECT_EQ(s->master_reverb, std::nullopt);
  EXPECT_TRUE(s->sections.empty());
  ASSERT_EQ(s->tracks.size(), 3u);
  // Keys left out of an object and elements cut off the end of an array must lead to the same
  // defaults, so a single loop checks all three tracks.
  for (const Track& t : s->tracks) {
    EXPECT_EQ(t.view, TrackView::Midi);
    EXPECT_TRUE(t.visible);
    EXPECT_EQ(t.volume, 1.f);
    EXPECT_EQ(t.pan, 0.f);
    EXPECT_FALSE(t.mute);
    EXPECT_FALSE(t.solo);
    EXPECT_FALSE(t.wave || t.instrument || t.volume_automation || t.pan_automation);
  }
  // Audio is kept out of the loop because the third track has a clip.
  EXPECT_FALSE(s->tracks[0].audio || s->tracks[1].audio);
  const AudioClip& clip = *s->tracks[2].audio;
  // Without a hash key the hash is unset, which is not the same as an empty string.
  EXPECT_EQ(clip.hash, std::nullopt);
  EXPECT_EQ(clip.sample_rate, 22050u);
  EXPECT_EQ(clip.start_beat, 2.f);
  EXPECT_EQ(clip.pitch_semitones, 0.f);
  EXPECT_EQ(clip.formant_semitones, 0.f);
  EXPECT_TRUE(clip.samples.empty());
  EXPECT_FALSE(clip.original);
}

TEST(ScoreJson, AcceptedFormsReadAlike) {
  // The one value that both texts below must produce, although they share neither key order nor
  // form.
  const Score want = [] {
    Score s;
    s.tempo_bpm = 100.f;
    Track t;
    t.name = "x";
    // The later note stands first, since reading keeps the order of the text and does not sort by
    // start. Pitch 200 is kept as well, though MIDI ends at 127.
    t.notes = {ScoreNote::make(Pitch{200}, 2.f, 1.f, 100),
               ScoreNote::make(Pitch{60}, 0.f, 1.f, 90)};
    t.view = TrackView::Onda;
    t.wave = WaveLayer{{WaveOp{WaveOp::Gain{1.f, 2.f, 0.5f}}}};
    s.tracks = {t};
    return s;
  }();
  // By position nothing in the middle can be skipped, so the second text spells out the unset key,
  // delay and reverb as null and the sections as []. Its wave has two brackets before the op: the
  // outer one is the layer, the inner one its list of ops. The elements after the wave are cut off
  // and take their defaults.
  const char* texts[] = {
      // Object form, out of key order, with unknown keys (repeated, nested) and whitespace after.
      R"({"tracks": [{"notes": [{"velocity": 100, "duration": 1, "start": 2, "pitch": 200},
                                {"pitch": 60, "start": 0, "duration": 1, "velocity": 90, "x": {}}],
                      "name": "x", "view": "Onda", "x": [1, {"y": [null]}], "x": false,
                      "wave": {"ops": [{"Gain": {"from": 1, "to": 2, "factor": 0.5}}]}}],
          "tempo_bpm": 100, "version": 3} )"
      "\n\n\t\r",
      // Positional forms throughout, and the enum as {"Onda": null}.
      R"([100, null, null, null, [],
          [["x", [[200, 2, 1, 100], [60, 0, 1, 90]], {"Onda": null}, true,
            [[{"Gain": [1, 2, 0.5]}]]]]])",
  };
  for (const char* text : texts) {
    const auto s = read_score_json(text);
    ASSERT_TRUE(s) << text << ": " << to_string(s.error());
    EXPECT_EQ(*s, want) << text;
  }
  // A deeply nested unknown value is skipped without the depth limit or the call stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Keys after or before an unknown one are read as usual; the value is passed over up to its
  // matching bracket, and the score is accepted.
  EXPECT_TRUE(read_score_json(R"({"tempo_bpm": 1, "tracks": [], "x": )" + deep + "}"));
}

TEST(ScoreJson, PitchScaleAndChordForms) {
  using plat::json::from_text;
  using plat::json::Layout;
  using plat::json::to_text;
  // Roots are written by their identifier, "Fs", and not by the "F#" that chord names show. The
  // compact layout has no spaces or line breaks.
  EXPECT_EQ(to_text(Chord{PitchClass::Fs, ChordQuality::Minor7}, Layout::Compact),
            R"({"root":"Fs","quality":"Minor7"})");
  EXPECT_EQ(from_text<Chord>(R"(["As", "HalfDiminished"])"),
            (Chord{PitchClass::As, ChordQuality::HalfDiminished}));
  // Both enumeration forms may be mixed in one object, here {"Major": null} beside the plain
  // string "B", and the keys may come in any order.
  EXPECT_EQ(from_text<Chord>(R"({"quality": {"Major": null}, "root": "B"})"),
            (Chord{PitchClass::B, ChordQuality::Major}));
  // Intervals count from the root, so A major has the same list as C major; only the root differs.
  EXPECT_EQ(to_text(Scale::major(PitchClass::A), Layout::Compact),
            R"({"root":"A","intervals":[0,2,4,5,7,9,11]})");
  // A pitch is a bare number in the text, not an object with a number inside.
  EXPECT_EQ(to_text(Pitch{60}), "60");
  // Reading a pitch accepts the range of a byte, not just the MIDI range.
  EXPECT_EQ(from_text<Pitch>("200"), Pitch{200});
  // Sharps are the only accepted spelling: "Db" is refused although Cs is the same key on a
  // keyboard. The value is the whole text here, so the error lies at column 1.
  EXPECT_EQ(to_string(from_text<PitchClass>(R"("Db")").error()),
            "unknown variant `Db`, expected one of `C`, `Cs`, `D`, `Ds`, `E`, `F`, `Fs`, `G`, "
            "`Gs`, `A`, `As`, `B` at line 1 column 1");
  // The first 40 characters end right after the opening quote of the list, so the check does not
  // depend on which chord qualities follow or on the position.
  EXPECT_EQ(to_string(from_text<ChordQuality>(R"("Maj")").error()).substr(0, 40),
            "unknown variant `Maj`, expected one of `");
}

}  // namespace
