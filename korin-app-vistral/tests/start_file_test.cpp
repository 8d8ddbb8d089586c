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
    if (c.json) {
      ASSERT_TRUE(korin_app::io::write_score(take_score(), path));
    }
    p.vars["KORIN_SCORE_JSON"] = path.string();

    plat::sys::CapturedLines captured;
    const auto m = p.start();
    const std::vector<std::string> lines = captured.texts();
    ASSERT_GE(lines.size(), 2u);

    if (c.json) {
      EXPECT_EQ(m.source, "JSON " + path.string());
      EXPECT_EQ(m.editor.save_path, path);
      EXPECT_EQ(lines[0], "korin · cargado JSON " + path.string() + " (1 pistas, 4.0 beats)");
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
