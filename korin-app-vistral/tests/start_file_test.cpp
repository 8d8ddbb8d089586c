// Start-up on the file KORIN_SCORE_JSON names: the editor gets its score, the save path only
// when it was read as JSON, and the project and source name it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korin_app/io.hpp"
#include "korin_app_vistral/appmodel.hpp"
#include "plat/sys/diag.hpp"
#include "test_platform.hpp"

namespace {

namespace fs = std::filesystem;
using korin_test::TestPlatform;

// Checks what the model holds after start-up and what goes to the log, for a readable score file
// and for files that can't be loaded. The first test sets the variable on a TestPlatform, starts
// it in this process and reads the captured lines. The second, built only with KORIN_GUION, runs a
// whole script and filters its standard error. A failed load is expected to leave an error line
// first and then the demo, with a clean exit.
korin_core::Score take_score() {
  korin_core::Score score;
  korin_core::Track track;
  track.name = "toma";
  korin_core::AudioClip clip;
  clip.sample_rate = 8000;
  clip.samples = {0.5f, 0.25f, -0.25f};
  clip.start_beat = 4.f;
  track.audio = clip;
  score.add_track(track);
  return score;
}

TEST(StartUpFile, OnlyAScoreReadAsJsonBecomesTheSavePath) {
  struct Case {
    const char* name;
    const char* file;
    bool json;  // else the demo after an error line
  };
  const Case cases[] = {
      {"a score with its clip", "pieza.json", true},
      {"a missing file", "nada.json", false},
      {"a missing MIDI file", "nada.mid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform p;
    const fs::path path = p.dir / "obras" / c.file;
    // Only the good row puts a file on disk, so the other two paths stay missing and give the same
    // system error whatever their extension.
    if (c.json) {
      ASSERT_TRUE(korin_app::io::write_score(take_score(), path));
    }
    // Must be set before start(), which picks the score to load.
    p.vars["KORIN_SCORE_JSON"] = path.string();

    // The capture has to exist before start() so that the loading lines end up in it.
    plat::sys::CapturedLines captured;
    const auto m = p.start();
    const std::vector<std::string> lines = captured.texts();
    // Stops here if lines are missing, since lines[0] and lines[1] are indexed below.
    ASSERT_GE(lines.size(), 2u);

    if (c.json) {
      EXPECT_EQ(m.source, "JSON " + path.string());
      EXPECT_EQ(m.editor.save_path, path);
      EXPECT_EQ(lines[0], "korin · cargado JSON " + path.string() + " (1 pistas, 4.0 beats)");
      // An assertion, because the next line dereferences the optional clip.
      ASSERT_TRUE(m.editor.score.tracks[0].audio);
      EXPECT_EQ(m.editor.score.tracks[0].audio->samples, take_score().tracks[0].audio->samples);
    } else {
      EXPECT_EQ(m.source, "demo built-in");
      EXPECT_FALSE(m.editor.save_path);
      EXPECT_EQ(lines[0], "korin · error leyendo " + path.string() + ": No such file or directory");
      EXPECT_EQ(lines[1], "korin · cargado demo built-in (2 pistas, 8.0 beats)");
    }
    ASSERT_EQ(m.proyectos.size(), 1u);
    EXPECT_EQ(m.proyectos[0].nombre, m.source);
    EXPECT_EQ(m.proyectos[0].trabajo, m.editor.score);
  }
}

}  // namespace

#include "guion_run.hpp"

#ifdef KORIN_GUION
#include "korin_core/score_json.hpp"

namespace {

// The "korin · " lines of a run's standard error.
std::vector<std::string> korin_err_lines(const std::string& err) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    // A last line without a newline runs to the end of the text; at then passes err.size() and the
    // loop ends.
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    if (line.starts_with("korin · ")) out.push_back(std::move(line));
    at = end + 1;
  }
  return out;
}

TEST(KorinGuion, StartsOnTheScoreFileNamedOrOnTheDemoAfterItsError) {
  korin_core::Score score;
  korin_core::Track track;
  track.name = "melodía";
  // Starting at 0 and lasting 3 beats, this note gives the 3.0 beats expected in the loading line.
  track.add(korin_core::ScoreNote{.pitch = 60, .start = 0.f, .duration = 3.f, .velocity = 90});
  score.add_track(track);
  const std::string device = "korin · Space = play · device 48000 Hz / 2 ch";

  const korin_test::GuionRun read = korin_test::run_guion(
      {.script = "arranque", .score_json = {{"pieza.json", korin_core::write_score_json(score)}}});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  const std::string file = (read.dir->path() / "pieza.json").string();
  EXPECT_EQ(
      korin_err_lines(read.err),
      (std::vector<std::string>{"korin · cargado JSON " + file + " (1 pistas, 3.0 beats)", device}))
      << read.err;

  // The brace closes an open bracket, so parsing fails. The expected reason comes from calling the
  // reader on the same text, which keeps the parser's wording out of this test.
  const korin_test::GuionRun broken = korin_test::run_guion(
      {.script = "arranque", .score_json = {{"rota.json", "{\"tracks\": [}"}}});
  ASSERT_EQ(broken.exit_code, 0) << broken.err;
  const std::string rota = (broken.dir->path() / "rota.json").string();
  EXPECT_EQ(korin_err_lines(broken.err),
            (std::vector<std::string>{
                "korin · error parseando " + rota + ": " +
                    plat::json::to_string(korin_core::read_score_json("{\"tracks\": [}").error()),
                "korin · cargado demo built-in (2 pistas, 8.0 beats)", device}))
      << broken.err;
}

}  // namespace
#endif
