// The score korin starts with, as the environment names it: what it loads, the source text, the
// save path and the lines on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "korin_app/demo.hpp"
#include "korin_app/io.hpp"
#include "korin_core/score_json.hpp"
#include "korin_midi/smf.hpp"
#include "plat/sys/diag.hpp"
#include "support/corpus_files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using korin_app::demo::load_score_or_demo;
using korin_core::Score;

// Both samples are exact binary fractions, so they can be compared for equality after the trip
// through the clip file. The clip has no key of its own, which lets the test see that loading
// supplies one.
Score voice_score() {
  Score score;
  korin_core::Track track;
  track.name = "voz";
  korin_core::AudioClip clip;
  clip.sample_rate = 16000;
  clip.samples = {0.25f, -0.125f};
  track.audio = clip;
  score.add_track(track);
  return score;
}

// Asks the parser for its message, so the cases check that it is passed on whole without fixing
// its wording here. The text must be one that fails to parse, since error() is read without a
// check.
std::string json_error(std::string_view text) {
  return plat::json::to_string(korin_core::read_score_json(text).error());
}

// One row of the table. The expected source and lines are functions of the variable's value
// because the paths lie in a temporary folder whose name is known only when the case runs.
struct StartCase {
  std::string name;
  // Writes what the case needs into the folder and returns the variable's value (none: unset).
  std::function<std::optional<std::string>(const fs::path&)> prepare;
  // From the value: the source, the lines printed, whether it is the save path.
  std::function<std::string(const std::string&)> source;
  std::function<std::vector<std::string>(const std::string&)> lines;
  // True for the two rows that load a JSON score. A MIDI file loads too but gives no save path,
  // and neither does the demo.
  bool save_path = false;
};

// The tag that opens a MIDI file, with nothing after it: the header is cut off before its length.
constexpr std::uint8_t kNoMidi[] = {'M', 'T', 'h', 'd'};
const std::string kSyntax = "{\"tempo_bpm\": 120,,}";
const std::string kMidiFixture = std::string(KORIN_FIXTURES_DIR) + "/korin-escucha/progression.mid";

// The helpers are captured by copy because the rows outlive this function; captured by reference
// they would dangle once the table is returned. A missing file or a broken one costs one line on
// standard error before the demo is used, whereas an unset variable or a value that is not UTF-8
// leads to the demo without a line.
std::vector<StartCase> start_cases() {
  const auto none = [](const std::string&) { return std::vector<std::string>{}; };
  const auto demo = [](const std::string&) { return std::string("demo built-in"); };
  const auto json = [](const std::string& v) { return "JSON " + v; };
  const auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  };
  // Goes through the real save so that the clip file lands beside the JSON. A failure here is a
  // broken setup, so it ends the test program at once.
  const auto saved = [](const fs::path& path) {
    if (!korin_app::io::write_score(voice_score(), path)) std::abort();
    return path.string();
  };
  return {
      {"unset", [](const fs::path&) { return std::nullopt; }, demo, none},
      {"a score with its clip", [=](const fs::path& d) { return saved(d / "pieza.json"); }, json,
       none, true},
      {".midi.json is JSON", [=](const fs::path& d) { return saved(d / "pieza.midi.json"); }, json,
       none, true},
      {"a MIDI file in capitals",
       [](const fs::path& d) {
         // The upper-case ending shows that the choice between MIDI and JSON does not depend on
         // case; nada.Midi below does the same for the longer ending.
         fs::copy_file(kMidiFixture, d / "pieza.MID");
         return (d / "pieza.MID").string();
       },
       [](const std::string& v) { return "MIDI " + v; }, none},
      {"a missing file", [](const fs::path& d) { return (d / "nada.json").string(); }, demo,
       [](const std::string& v) {
         return std::vector<std::string>{"korin · error leyendo " + v +
                                         ": No such file or directory"};
       }},
      {"a missing MIDI file", [](const fs::path& d) { return (d / "nada.Midi").string(); }, demo,
       [](const std::string& v) {
         return std::vector<std::string>{"korin · error leyendo " + v +
                                         ": No such file or directory"};
       }},
      {"a syntax error", [=](const fs::path& d) { return write(d / "mala.json", kSyntax); }, demo,
       [](const std::string& v) {
         return std::vector<std::string>{"korin · error parseando " + v + ": " +
                                         json_error(kSyntax)};
       }},
      {"text after the closing brace",
       [=](const fs::path& d) { return write(d / "cola.json", "{} x"); }, demo,
       [](const std::string& v) {
         return std::vector<std::string>{"korin · error parseando " + v + ": " +
                                         json_error("{} x")};
       }},
      {"a file that is no MIDI",
       [=](const fs::path& d) {
         return write(d / "mala.mid", std::string(std::begin(kNoMidi), std::end(kNoMidi)));
       },
       demo,
       [](const std::string& v) {
         return std::vector<std::string>{"korin · error parseando MIDI " + v + ": " +
                                         to_string(korin_midi::from_smf(kNoMidi).error())};
       }},
      {"a value that is not UTF-8", [](const fs::path& d) { return (d / "x\xff.json").string(); },
       demo, none},
  };
}

TEST(StartScore, TheVariableNamesAFileElseTheDemo) {
  for (const StartCase& c : start_cases()) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so a file written by one row cannot be found by the next.
    korin_test::TempDir dir("korin-app");
    const std::optional<std::string> value = c.prepare(dir.path());
    std::map<std::string, std::string, std::less<>> vars;
    if (value) vars["KORIN_SCORE_JSON"] = *value;

    // Has to exist before the load, or the lines the load prints would not be captured.
    plat::sys::CapturedLines captured;
    const auto start = load_score_or_demo(plat::sys::Env::of(vars));
    const std::string v = value.value_or("");
    EXPECT_EQ(start.source, c.source(v));
    EXPECT_EQ(captured.texts(), c.lines(v));
    for (const auto& line : captured.lines())
      EXPECT_EQ(line.stream, plat::sys::Stream::Err);
    EXPECT_EQ(start.save_path, c.save_path ? std::optional<fs::path>(v) : std::nullopt);

    // The source text, already checked above, decides which content to compare: the demo, the MIDI
    // fixture or the saved voice score.
    if (start.source == "demo built-in") {
      EXPECT_EQ(start.score, korin_app::demo::demo_score());
    } else if (start.source.starts_with("MIDI")) {
      const std::string bytes = korin_test::read_file(kMidiFixture);
      // Parses the original fixture directly, so the loaded score must match what the MIDI reader
      // gives for the same bytes.
      const auto midi = korin_midi::from_smf(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_EQ(start.score, *midi);
    } else {
      // The clip's samples come back from the folder beside the file.
      ASSERT_EQ(start.score.tracks.size(), 1u);
      EXPECT_EQ(start.score.tracks[0].audio->samples, voice_score().tracks[0].audio->samples);
      EXPECT_TRUE(start.score.tracks[0].audio->hash);
    }
  }
}

}  // namespace
