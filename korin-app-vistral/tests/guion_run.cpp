// The end-to-end harness, compiled once rather than in every batch of tests that runs it.
#include "guion_run.hpp"

#ifdef KORIN_GUION
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>


namespace korin_test {

namespace {

// The BMP SDL's dummy driver wrote; none when it cannot be read.
std::optional<KeptFrame> read_frame(const std::filesystem::path& bmp) {
  // The surface SDL_LoadBMP returns is owned here, so it is freed right after the conversion,
  // before the null check on the copy, and no path leaks it.
  SDL_Surface* loaded = SDL_LoadBMP(bmp.c_str());
  if (!loaded) return std::nullopt;
  // RGBA32 fixes the byte order in memory to red, green, blue, alpha on any machine, so the loop
  // can read p[0], p[1] and p[2] whatever format the BMP had.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return std::nullopt;
  KeptFrame f{.width = s->w, .height = s->h};
  f.pixels.reserve(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // Rows are stepped by pitch and not by width times 4, because SDL may pad the end of a row.
      const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      f.pixels.push_back({p[0], p[1], p[2]});
    }
  SDL_FreeSurface(s);
  return f;
}

}  // namespace

GuionRun run_guion(const GuionOptions& options) {
  namespace fs = std::filesystem;
  GuionRun run{.dir = std::make_unique<TempDir>("korin-guion")};
  const fs::path root = run.dir->path();
  for (const char* sub : {"work", "home", "config", "data", "state", "cache", "tmp"})
    fs::create_directories(root / sub);
  // XDG asks for a runtime folder that only its owner can enter, hence the 0700 set on it next.
  fs::create_directories(root / "runtime");
  ::chmod((root / "runtime").c_str(), 0700);

  // A map keeps one value per name, so a later assignment replaces an entry instead of adding a
  // second one to the environment.
  std::map<std::string, std::string> env{
      {"SDL_VIDEODRIVER", "dummy"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"HOME", (root / "home").string()},
      {"XDG_CONFIG_HOME", (root / "config").string()},
      {"XDG_DATA_HOME", (root / "data").string()},
      {"XDG_STATE_HOME", (root / "state").string()},
      {"XDG_CACHE_HOME", (root / "cache").string()},
      {"XDG_RUNTIME_DIR", (root / "runtime").string()},
      {"TMPDIR", (root / "tmp").string()},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env[name] = v;
  if (options.projects) env["KORIN_PROJ_DIR"] = (root / *options.projects).string();
  if (options.score_json) {
    const fs::path file = root / options.score_json->first;
    std::ofstream(file, std::ios::binary) << options.score_json->second;
    env["KORIN_SCORE_JSON"] = file.string();
  }
  // Applied after everything above, so the test's value wins: SDL_AUDIODRIVER set to "disk"
  // replaces "dummy".
  for (const auto& [k, v] : options.env)
    env[k] = v;
  // These land beside work/, not in it, so the program reaches one as "../name" from its working
  // directory.
  for (const auto& [name, text] : options.files)
    std::ofstream(root / name, std::ios::binary) << text;

  // All the strings are built before any pointer into them is taken; growing this vector later
  // could move them and leave envp dangling.
  std::vector<std::string> entries;
  for (const auto& [k, v] : env)
    entries.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : entries)
    envp.push_back(e.data());
  // execve finds the end of the array by this null.
  envp.push_back(nullptr);
  std::string program = KORIN_GUION;
  std::string script = options.script;
  std::array<char*, 3> argv{program.data(), script.data(), nullptr};
  // The paths are made before the fork, so the child has nothing left to allocate and only makes
  // system calls until execve.
  const std::string out_path = (root / "out.txt").string();
  const std::string err_path = (root / "err.txt").string();
  const std::string work = (root / "work").string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 120 means the redirection or chdir failed and 121 that execve did. _exit leaves without
    // flushing the stdio buffers copied from the test process or running its exit handlers. Since
    // chdir comes first, a relative KORIN_GUION would be looked up from work/.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(work.c_str()))
      ::_exit(120);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(121);
  }
  // A failed fork keeps exit_code at -1 and both outputs empty.
  if (pid < 0) return run;

  int status = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pid_t done = 0;
  bool signalled = false;
  // With WNOHANG, waitpid gives 0 while the child runs, its pid once it has ended, and -1 on an
  // error.
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < limit) {
    // The whole output is read again on each pass, about every 20 ms, until the text turns up; the
    // flag then keeps a second SIGTERM from being sent.
    if (options.sigterm_when && !signalled &&
        read_file(root / "out.txt").contains(*options.sigterm_when)) {
      ::kill(pid, SIGTERM);
      signalled = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still 0 means the limit passed. The blocking waitpid reaps the killed child, so nothing is
  // writing when the outputs are read below.
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (done == pid && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  run.out = read_file(root / "out.txt");
  run.err = read_file(root / "err.txt");

  std::vector<fs::path> saved;
  for (const auto& e : fs::directory_iterator(root / "work"))
    if (e.path().filename().string().starts_with("SDL_window") && e.path().extension() == ".bmp")
      saved.push_back(e.path());
  // A directory is listed in no set order. The dummy driver puts a zero-padded frame counter in
  // each name, so sorting by name gives the order of saving.
  std::sort(saved.begin(), saved.end());
  for (const fs::path& p : saved)
    if (std::optional<KeptFrame> f = read_frame(p)) run.frames.push_back(std::move(*f));
  return run;
}

std::vector<std::array<float, 4>> reported_boxes(const std::string& out) {
  std::vector<std::array<float, 4>> boxes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("box ")) continue;
    std::istringstream words(line);
    // Splits at white space and counts from the end, so a name with spaces does no harm: "box a b
    // 1 2 3 4" has 7 words and yields words 3 to 6. A word there that is not a number makes
    // std::stof throw.
    const std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    const std::size_t n = w.size();
    if (n < 5) continue;
    boxes.push_back(
        {std::stof(w[n - 4]), std::stof(w[n - 3]), std::stof(w[n - 2]), std::stof(w[n - 1])});
  }
  return boxes;
}

std::size_t keep_frames(const GuionRun& run, const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KORIN_TEST_OUTPUT_DIR) / "pantallas";
  fs::create_directories(dir);
  std::size_t kept = 0;
  for (const auto& e : fs::directory_iterator(run.work()))
    if (e.path().extension() == ".bmp") {
      // Without overwrite_existing a second run of the tests would throw on the pictures left by
      // the first.
      fs::copy_file(e.path(), dir / (prefix + e.path().filename().string()),
                    fs::copy_options::overwrite_existing);
      ++kept;
    }
  return kept;
}

}  // namespace korin_test
#endif
