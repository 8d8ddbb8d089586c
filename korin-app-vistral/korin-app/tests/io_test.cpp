/*
 * Saves and loads scores in real folders and checks what ends up on disk. Small scores built in
 * memory go through write_score, then the tests look at the JSON, the korin-audio folder beside
 * it, leftover temporaries and folder modes, and read the result back with load_score. The fixture
 * gives each test a temporary folder of its own, so files from one test cannot disturb another.
 */
#include "korin_app/io.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "korin_app/clipstore.hpp"
#include "korin_app/faults.hpp"
#include "korin_core/score_json.hpp"
#include "plat/sys/env.hpp"
#include "support/corpus_files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace io = korin_app::io;
using korin_core::AudioClip;
using korin_core::Score;
using korin_core::ScoreNote;
using korin_core::Track;

Score notes_score() {
  Score score;
  Track track;
  track.name = "melodía";
  track.add(ScoreNote{.pitch = 60, .start = 0.f, .duration = 1.f, .velocity = 100});
  score.add_track(track);
  return score;
}

// The clip sits in the second track, which is why the tests index tracks[1]. Its hash stays unset,
// so a key found in a saved file must come from the save.
Score clip_score() {
  Score score = notes_score();
  AudioClip clip;
  clip.sample_rate = 8000;
  clip.samples = {0.5f, -0.5f, 0.25f};
  clip.start_beat = 2.f;
  clip.pitch_semitones = 1.f;
  Track track;
  track.name = "voz";
  track.audio = clip;
  score.add_track(track);
  return score;
}

void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type and keeps the permission bits, so a folder open to its owner alone
// gives 0700.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777u;
}

// Only the last extension goes: pieza.midi.json keeps its .midi. A dot in a folder name does not
// count, so /x.y/song just gains the new ending.
TEST(TempSibling, ReplacesTheExtensionAfterTheLastDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/song.json", "a/b/song.korin.json.tmp"},
      {"song.korin.json", "song.korin.korin.json.tmp"},
      {"song", "song.korin.json.tmp"},
      {"/x.y/song", "/x.y/song.korin.json.tmp"},
      {"pieza.midi.json", "pieza.midi.korin.json.tmp"},
  };
  for (const auto& [path, want] : cases)
    EXPECT_EQ(io::temp_sibling(path), fs::path(want)) << path;
}

class ScoreFiles : public ::testing::Test {
 protected:
  korin_test::TempDir tmp_{"korin-app"};
};

TEST_F(ScoreFiles, SavingWritesTheJsonAndTheClipsBesideIt) {
  const fs::path dir = tmp_ / "a/b";
  const fs::path path = dir / "song.json";
  const Score score = clip_score();
  ASSERT_TRUE(io::write_score(score, path));

  // A list of exactly one file also shows that no temporary stayed beside the saved score.
  EXPECT_EQ(korin_test::files_below(dir, false), std::vector<fs::path>{path});
  const auto clips = korin_test::files_below(dir / "korin-audio", false);
  ASSERT_EQ(clips.size(), 1u);
  // The caller's score keeps no key; the file records it.
  EXPECT_EQ(score.tracks[1].audio->hash, std::nullopt);
  const auto written = korin_core::read_score_json(korin_test::read_file(path));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->tracks[1].audio->hash, clips[0].stem().string());

  // Read back: the clip's samples come from its file.
  const auto loaded = io::load_score(path);
  ASSERT_TRUE(loaded) << io::to_string(loaded.error());
  // The loaded clip carries the key and the caller's does not, so the key is filled in before the
  // two scores can be compared whole.
  Score want = score;
  want.tracks[1].audio->hash = clips[0].stem().string();
  EXPECT_EQ(*loaded, want);
}

TEST_F(ScoreFiles, AScoreWithoutClipAudioMakesNoClipFolder) {
  Score score = clip_score();
  // The clip itself stays, with its rate and start beat. It is the lack of samples, not the lack
  // of a clip, that must keep the folder from appearing.
  score.tracks[1].audio->samples = {};
  ASSERT_TRUE(io::write_score(score, tmp_ / "song.json"));
  EXPECT_FALSE(fs::exists(tmp_ / "korin-audio"));
  EXPECT_EQ(korin_test::files_below(tmp_.path(), false), std::vector<fs::path>{tmp_ / "song.json"});
}

// Each case puts an obstacle in place, expects the save to fail with the old text intact, and
// clears the obstacle for the next case. The successful save at the end shows that the obstacles
// were what stopped the others.
TEST_F(ScoreFiles, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  const fs::path path = tmp_ / "song.json";
  write_text(path, "old");
  struct Case {
    const char* what;
    std::function<void()> block;
    std::function<void()> unblock;
  };
  const Case cases[] = {
      {"a folder at the temporary's name",
       [&] { fs::create_directory(tmp_ / "song.korin.json.tmp"); },
       [&] {
         fs::remove(tmp_ / "song.korin.json.tmp");
         fs::remove_all(tmp_ / "korin-audio");  // the clips went in before the JSON failed
       }},
      {"the clip folder a regular file", [&] { write_text(tmp_ / "korin-audio", "x"); },
       [&] { fs::remove(tmp_ / "korin-audio"); }},
  };
  for (const Case& c : cases) {
    c.block();
    // Listed after the obstacle is in place, so the obstacle counts as expected and a forgotten
    // temporary shows up as a difference.
    const auto before = korin_test::files_below(tmp_.path(), false);
    EXPECT_FALSE(io::write_score(clip_score(), path)) << c.what;
    EXPECT_EQ(korin_test::read_file(path), "old") << c.what;
    EXPECT_EQ(korin_test::files_below(tmp_.path(), false), before) << c.what;
    c.unblock();
  }
  ASSERT_TRUE(io::write_score(clip_score(), path));
  EXPECT_NE(korin_test::read_file(path), "old");
}

TEST_F(ScoreFiles, TheDefaultPathLiesInTheDataFolderMadePrivateByTheFirstSave) {
  // The environment is built from a table, so the variables of the process running the test have
  // no influence on the path.
  const auto env = plat::sys::Env::of({{"XDG_DATA_HOME", (tmp_ / "data").string()}});
  const fs::path path = io::default_save_path(1700000000, io::data_dir(env));
  EXPECT_EQ(path, tmp_ / "data/korin/korin_1700000000.korin.json");
  // Without a HOME or an absolute XDG_DATA_HOME, only the temporary folder is left.
  EXPECT_EQ(io::default_save_path(7, io::data_dir(plat::sys::Env::of({{"TMPDIR", "/t"}}))),
            fs::path("/t/korin_7.korin.json"));

  // The data folder does not exist yet; the save has to create all three levels, and the modes
  // below are those it gave them.
  ASSERT_TRUE(io::write_score(clip_score(), path));
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(mode_of(tmp_ / "data"), 0700u);
  EXPECT_EQ(mode_of(tmp_ / "data/korin"), 0700u);
  EXPECT_EQ(mode_of(tmp_ / "data/korin/korin-audio"), 0700u);
}

TEST_F(ScoreFiles, LoadErrorsSayWhatFailedInSpanish) {
  write_text(tmp_ / "syntax.json", "{\"tempo_bpm\": }");
  write_text(tmp_ / "trailing.json", korin_core::write_score_json(notes_score()) + " x");
  // Byte e9 is é in Latin-1, but followed by a quote it is no valid UTF-8 sequence. The case
  // expects a reading error, not a JSON one.
  write_text(tmp_ / "latin1.json", "{\"tracks\": [{\"name\": \"m\xe9\"}]}");
  struct Case {
    const char* file;
    const char* starts;
  };
  const Case cases[] = {
      {"missing.json", "no se pudo leer: No such file or directory"},
      {"latin1.json", "no se pudo leer: stream did not contain valid UTF-8"},
      {"syntax.json", "JSON inválido: "},
      {"trailing.json", "JSON inválido: "},
  };
  for (const Case& c : cases) {
    const auto score = io::load_score(tmp_ / c.file);
    ASSERT_FALSE(score) << c.file;
    const std::string text = io::to_string(score.error());
    EXPECT_THAT(text, ::testing::StartsWith(c.starts)) << c.file;
    // A JSON error carries the parser's own error, so here the whole message can be checked and
    // not just its beginning.
    if (const auto* json = std::get_if<io::LoadError::Json>(&score.error().kind)) {
      EXPECT_EQ(text, "JSON inválido: " + plat::json::to_string(json->error)) << c.file;
    }
  }
}

}  // namespace
