// Stub programs for the launch tests: small sh scripts in a private folder that the tests put on
// PATH. Each records, under its own name, its arguments (one per line), its environment and last
// its process id.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/sys/env.hpp"
#include "plat/sys/read_file.hpp"
#include "support/temp_dir.hpp"

namespace app_bus_test {

class Stubs {
 public:
  Stubs() { std::filesystem::create_directories(bin()); }

  std::filesystem::path bin() const { return dir_ / "bin"; }
  std::filesystem::path root() const { return dir_.path(); }

  // A stub named `name` that records what it got, then runs `tail` (sh) and exits.
  void add(const std::string& name, const std::string& tail = "") const {
    const std::string log = (dir_ / name).string();
    write_program(name,
                  "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                      log + ".args'\n/usr/bin/env > '" + log + ".env'\n" + tail + "\necho $$ > '" +
                      log + ".pid'\n");
  }

  // A file of that name that may not be executed.
  void add_unrunnable(const std::string& name) const {
    std::ofstream(bin() / name) << "#!/bin/sh\n";
    std::filesystem::permissions(bin() / name, std::filesystem::perms::owner_read);
  }

  void write_program(const std::string& name, const std::string& text) const {
    std::ofstream(bin() / name) << text;
    std::filesystem::permissions(bin() / name, std::filesystem::perms::owner_all);
  }

  // The stub's arguments, none when it did not run.
  std::optional<std::vector<std::string>> args(const std::string& name) const {
    const auto text = plat::sys::read_file(dir_ / (name + ".args"));
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text->find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(text->substr(from, nl - from));
    return lines;
  }

  // One variable of the stub's environment.
  std::optional<std::string> env_var(const std::string& name, const std::string& var) const {
    const auto text = plat::sys::read_file(dir_ / (name + ".env")).value_or("");
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
      const std::string line = text.substr(from, nl - from);
      if (line.starts_with(var + "=")) return line.substr(var.size() + 1);
    }
    return std::nullopt;
  }

  // The stub's process id once it has written it (within two seconds), else 0.
  int pid(const std::string& name) const {
    for (int tries = 0; tries < 400; ++tries) {
      const auto text = plat::sys::read_file(dir_ / (name + ".pid"));
      if (text && text->ends_with('\n')) return std::stoi(*text);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
  }

  // An environment whose PATH is the stub folder alone, plus `vars`.
  plat::sys::Env env(std::map<std::string, std::string, std::less<>> vars = {}) const {
    vars.emplace("PATH", bin().string());
    return plat::sys::Env::of(std::move(vars));
  }

 private:
  korin_test::TempDir dir_{"korin-app-bus"};
};

}  // namespace app_bus_test
