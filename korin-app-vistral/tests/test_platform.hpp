// A platform of the test's own for starting the application: a fake audio host, a manual
// clock, a fixed wall clock and an environment with nothing but the variables given, its user
// folders inside one temporary folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "plat/audio_io/fake.hpp"
#include "support/temp_dir.hpp"

namespace korin_test {

struct TestPlatform {
  TempDir dir{"korin-app"};
  plat::sys::ManualClock clock;
  std::shared_ptr<plat::audio_io::FakeHost> host;
  std::map<std::string, std::string, std::less<>> vars;

  explicit TestPlatform(plat::audio_io::FakeHostSetup audio = {})
      : host(std::make_shared<plat::audio_io::FakeHost>(std::move(audio))) {
    for (const char* sub : {"home", "config", "data", "state", "cache", "tmp"})
      std::filesystem::create_directories(dir / sub);
    vars = {{"HOME", (dir / "home").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"XDG_STATE_HOME", (dir / "state").string()},
            {"XDG_CACHE_HOME", (dir / "cache").string()},
            {"TMPDIR", (dir / "tmp").string()}};
  }

  plat::sys::Env env() const { return plat::sys::Env::of(vars); }

  korin_app_vistral::appmodel::Plataforma plataforma() const {
    return {.env = env(),
            .clock = clock.clock(),
            .wall_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); },
            .audio_host = host};
  }

  // Started on a detached handle: no tick thread.
  korin_app_vistral::appmodel::Model start() const {
    return korin_app_vistral::appmodel::iniciar(korin_app_vistral::appmodel::Handle::Detached(),
                                                plataforma());
  }
};

// A score of empty tracks with these names, in order.
inline korin_core::Score named_tracks(std::vector<std::string> names) {
  korin_core::Score s;
  for (std::string& n : names)
    s.add_track(korin_core::Track{.name = std::move(n)});
  return s;
}

// A file holding `text`, replacing any.
inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every file and folder below `root`, relative to it.
inline std::set<std::string> tree(const std::filesystem::path& root) {
  std::set<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    found.insert(std::filesystem::relative(e.path(), root).string());
  return found;
}

}  // namespace korin_test
