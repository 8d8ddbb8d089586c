// The fake agent program of the tests and what it recorded of its runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/json.hpp"
#include "plat/sys/read_file.hpp"
#include "scriv_llm_claude_cli.hpp"
#include "support/chat_print.hpp"
#include "support/temp_dir.hpp"

namespace claude_falso {

// The fake with a script, a folder for its records, and a temporary folder of its own.
class Falso {
 public:
  explicit Falso(const std::vector<std::string>& script = {}) {
    std::filesystem::create_directory(dir_ / "tmp");
    std::filesystem::create_directory(dir_ / "runs");
    std::string text;
    for (const std::string& line : script)
      text += line + "\n";
    std::ofstream(dir_ / "script") << text;
  }

  // A client that runs the fake, with TMPDIR set to this fake's temporary folder.
  scriv_llm_claude_cli::ClaudeCliClient cliente() const {
    scriv_llm_claude_cli::ClaudeCliClient client(plat::sys::Env::of({
        {"PATH", "/usr/bin:/bin"},
        {"TMPDIR", tmp().string()},
    }));
    client.bin = KORIN_FAKE_CLAUDE;
    client.env = {{"FAKE_CLAUDE_DIR", (dir_ / "runs").string()},
                  {"FAKE_CLAUDE_SCRIPT", (dir_ / "script").string()}};
    return client;
  }

  std::filesystem::path tmp() const { return dir_ / "tmp"; }

  int runs() const {
    int n = 0;
    while (std::filesystem::exists(dir_ / "runs" / fmt::format("run-{}", n)))
      ++n;
    return n;
  }

  // A record of run `run`, as the fake wrote it.
  std::string leer(int run, const char* name) const {
    return plat::sys::read_file(dir_ / "runs" / fmt::format("run-{}", run) / name).value_or("");
  }

  // The arguments of run `run` after the program name.
  std::vector<std::string> args(int run) const {
    std::vector<std::string> list;
    const std::string all = leer(run, "args");
    for (std::size_t at = 0, nul; (nul = all.find('\0', at)) != std::string::npos; at = nul + 1)
      list.push_back(all.substr(at, nul - at));
    return list;
  }

 private:
  korin_test::TempDir dir_{"korin-claude"};
};

// Whether a process still runs a moment later (a zombie waiting for its new parent does not).
// A killed process dies when the kernel next schedules it, not inside kill(), so this waits a
// little for it.
inline bool sigue_vivo(const std::string& pid) {
  for (int tries = 0; tries < 200; ++tries) {
    const auto stat = plat::sys::read_file("/proc/" + pid + "/stat");
    if (pid.empty() || !stat) return false;
    const std::size_t paren = stat->rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat->size() || (*stat)[paren + 2] == 'Z')
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace claude_falso
