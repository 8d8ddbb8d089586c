// Stands in for the Claude Code program in the tests. It records each run in a new folder
// $FAKE_CLAUDE_DIR/run-<n>: "args" and "env" (NUL-separated), "cwd", "fds" (the open
// descriptors), "images" (for each image path the prompt lists: path, file mode, folder mode).
// Then it follows $FAKE_CLAUDE_SCRIPT, one action a line; a line that starts with "[sesion] " or
// "[sin-sesion] " counts only in a run with or without a session argument:
//   out TEXT   TEXT and a line feed on standard output      err TEXT   the same on standard error
//   flood N    N bytes on standard error                    sleep MS   wait
//   grandchild start a process that keeps the output open and sleeps a minute; its id goes to
//              the run's "grandchild"
//   spam TEXT  TEXT and a line feed on standard output, again and again without end
//   unbroken   standard output without end and without a line feed
//   exit N     end with that code
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

void record(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string open_fds() {
  std::string list;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return list;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || std::atoi(name.c_str()) == ::dirfd(dir)) continue;
    list += name + " ";
  }
  ::closedir(dir);
  return list;
}

std::string mode_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  char text[16];
  std::snprintf(text, sizeof text, "%o", info.st_mode & 07777);
  return text;
}

// The paths listed under the image header of the prompt.
std::string images_of(std::string_view prompt) {
  std::string list;
  std::size_t at = 0;
  while ((at = prompt.find("\n- /", at)) != std::string_view::npos) {
    at += 3;
    const std::string path(prompt.substr(at, prompt.find('\n', at) - at));
    list += path + " " + mode_of(path) + " " + mode_of(path.substr(0, path.rfind('/'))) + "\n";
  }
  return list;
}

void put(FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  std::string run_dir;
  if (const char* dir = std::getenv("FAKE_CLAUDE_DIR")) {
    for (int n = 0; run_dir.empty(); ++n) {
      const std::string candidate = std::string(dir) + "/run-" + std::to_string(n);
      if (::mkdir(candidate.c_str(), 0700) == 0) run_dir = candidate;
      if (n > 100) return 99;
    }
  }
  bool con_sesion = false;
  std::string args, env;
  for (int i = 1; i < argc; ++i) {
    args += std::string(argv[i]) + '\0';
    const std::string_view arg = argv[i];
    con_sesion = con_sesion || arg == "--session-id" || arg == "--resume";
  }
  for (char** e = envp; *e; ++e)
    env += std::string(*e) + '\0';
  if (!run_dir.empty()) {
    char here[4096] = "";
    record(run_dir + "/cwd", ::getcwd(here, sizeof here) ? here : "");
    record(run_dir + "/args", args);
    record(run_dir + "/env", env);
    record(run_dir + "/fds", open_fds());
    record(run_dir + "/images", argc > 2 ? images_of(argv[2]) : "");
  }

  const char* script = std::getenv("FAKE_CLAUDE_SCRIPT");
  std::ifstream lines(script ? script : "");
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[sesion] ")) {
      if (!con_sesion) continue;
      line.erase(0, 9);
    } else if (line.starts_with("[sin-sesion] ")) {
      if (con_sesion) continue;
      line.erase(0, 13);
    }
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "out") {
      put(stdout, value + "\n");
    } else if (verb == "err") {
      put(stderr, value + "\n");
    } else if (verb == "flood") {
      put(stderr, std::string(std::stoul(value), 'e'));
    } else if (verb == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(value)));
    } else if (verb == "grandchild") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::sleep(60);
        ::_exit(0);
      }
      record(run_dir + "/grandchild", std::to_string(pid));
    } else if (verb == "spam") {
      const std::string line = value + "\n";
      while (std::fwrite(line.data(), 1, line.size(), stdout) == line.size()) {
      }
      return 1;
    } else if (verb == "unbroken") {
      const std::string chunk(64 * 1024, 'x');
      while (std::fwrite(chunk.data(), 1, chunk.size(), stdout) == chunk.size()) {
      }
      return 1;
    } else if (verb == "exit") {
      return std::stoi(value);
    }
  }
  return 0;
}
