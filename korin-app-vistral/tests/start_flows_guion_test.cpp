// A WAV file dropped on korin's window, end to end: what the run leaves in its data and projects
// folders, what it prints, and the frames it keeps.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_files.hpp"
#include "test_platform.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> start_guion_korin_lines(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("korin · ")) out.push_back(line);
  return out;
}

TEST(StartFlowsGuion, ADroppedWavIsSavedWithItsAudioSealedAndWrittenAtTheQuit) {
  // A float file, so that sox's decoding and korin's reading give the very same samples.
  const korin_test::TempDir made("korin-wav");
  const fs::path wav = made / "toma.wav";
  ASSERT_EQ(std::system(("sox -r 44100 -n -c 1 -e floating-point -b 32 '" + wav.string() +
                         "' synth 22050s sine 440 vol 0.5")
                            .c_str()),
            0);
  const korin_test::GuionRun r =
      korin_test::run_guion({.script = "wav-soltado",
                             .projects = "proyectos",
                             .files = {{"toma.wav", korin_test::read_file(wav)}}});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // Ended by the key on the overview, after the sealed version.
  const std::size_t sealed = r.out.find("\napplied 44 SealVersion\n");
  const std::size_t quit = r.out.find("\napplied 129 Quit\n");
  ASSERT_NE(sealed, std::string::npos) << r.out;
  ASSERT_NE(quit, std::string::npos) << r.out;
  EXPECT_LT(sealed, quit);
  EXPECT_EQ(r.out.find("applied 129 Quit"), r.out.rfind("applied 129 Quit")) << r.out;
  EXPECT_FALSE(r.out.contains(" end\n")) << "the script's end was not reached: " << r.out;

  // The score JSON in korin's data folder, the clip beside it named by its content.
  std::vector<fs::path> scores;
  for (const auto& e : fs::recursive_directory_iterator(r.dir->path() / "data"))
    if (e.path().filename().string().starts_with("korin_") &&
        e.path().string().ends_with(".korin.json"))
      scores.push_back(e.path());
  ASSERT_EQ(scores.size(), 1u) << korin_test::tree(r.dir->path() / "data").size();
  const fs::path data = scores[0].parent_path();
  const fs::path rate_and_samples = made / "clave.bin";
  {
    std::ofstream key(rate_and_samples, std::ios::binary);
    key.write("\x44\xAC\x00\x00", 4);  // 44100, little-endian
    key << korin_test::command_output("sox '" + wav.string() + "' -t f32 -");
  }
  ASSERT_EQ(fs::file_size(rate_and_samples), 4u + 22050u * 4u);
  const std::string digest =
      korin_test::command_output("b3sum --no-names '" + rate_and_samples.string() + "'")
          .substr(0, 64);
  EXPECT_EQ(korin_test::tree(data),
            (std::set<std::string>{scores[0].filename().string(), "korin-audio",
                                   "korin-audio/" + digest + ".wav"}));

  // The project file, written again at the quit with the track and its sealed version.
  EXPECT_EQ(korin_test::tree(r.dir->path() / "proyectos"),
            std::set<std::string>{"demo_built_in.korinproj"});
  const std::string project =
      korin_test::read_file(r.dir->path() / "proyectos" / "demo_built_in.korinproj");
  EXPECT_TRUE(project.contains("toma"));
  EXPECT_TRUE(project.contains("versión 1"));

  const std::vector<std::string> lines = start_guion_korin_lines(r.err);
  ASSERT_EQ(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0], "korin · cargado demo built-in (2 pistas, 8.0 beats)");
  EXPECT_EQ(lines[1], "korin · Space = play · device 48000 Hz / 2 ch");
  EXPECT_EQ(lines[2], "korin · saved → " + scores[0].string());

  // The track editor's frame, then the overview's.
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_NE(r.frames[0].pixels, r.frames[1].pixels);
}

}  // namespace

#endif
