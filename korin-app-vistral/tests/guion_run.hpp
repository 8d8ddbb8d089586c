// Runs `korin-guion <script>` as a child process in a fresh temporary folder that holds its
// working directory, HOME and every XDG folder. Its environment is built, not inherited: SDL's
// dummy video and audio drivers, those folders, the test's additions and the sanitizers'
// options, so no key, display or user folder of the machine reaches the run. A run still going
// after a minute is killed.
//
//   GuionRun r = run_guion({.script = "arranque", .projects = "proyectos"});
//   r.exit_code;  r.out;  r.err;  r.frames[0].at(600, 320);  r.dir / "work";
//   reported_boxes(r.out);  keep_frames(r, "arranque_");
#pragma once

#ifdef KORIN_GUION
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/corpus_files.hpp"
#include "support/temp_dir.hpp"

namespace korin_test {

struct GuionOptions {
  std::string script;
  // Added to the built environment (or replacing its entries).
  std::map<std::string, std::string> env;
  // KORIN_PROJ_DIR: this name inside the run's folder (not created).
  std::optional<std::string> projects;
  // KORIN_SCORE_JSON: a file of this name and content inside the run's folder.
  std::optional<std::pair<std::string, std::string>> score_json;
  // Files of these names and contents made inside the run's folder before it starts.
  std::vector<std::pair<std::string, std::string>> files;
  // SIGTERM is sent to the run once its standard output holds this text.
  std::optional<std::string> sigterm_when;
};

// One saved frame, as 8-bit RGB.
struct KeptFrame {
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> pixels;  // row by row

  std::array<std::uint8_t, 3> at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct GuionRun {
  std::unique_ptr<TempDir> dir;  // work/ is the working directory; out.txt, err.txt beside it
  int exit_code = -1;            // -1: killed or ended by a signal
  std::string out;
  std::string err;
  std::vector<KeptFrame> frames;  // in the order they were saved

  std::filesystem::path work() const { return dir->path() / "work"; }
};

GuionRun run_guion(const GuionOptions& options);

// The boxes a run printed ("box {what} {x} {y} {w} {h}"), in order: x, y, w, h. A line too short
// to hold a box is passed over.
std::vector<std::array<float, 4>> reported_boxes(const std::string& out);

// Copies the run's saved frames into the tests' "pantallas" folder, each name behind `prefix`,
// for a person to look at; how many it copied.
std::size_t keep_frames(const GuionRun& run, const std::string& prefix);

}  // namespace korin_test
#endif
