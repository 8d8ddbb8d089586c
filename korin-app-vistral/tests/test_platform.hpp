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

  explicit TestPlatform(plat::audio_io::FakeHostSetup audio = {});

  plat::sys::Env env() const;

  korin_app_vistral::appmodel::Plataforma plataforma() const;

  // Started on a detached handle: no tick thread.
  korin_app_vistral::appmodel::Model start() const;
};

// A score of empty tracks with these names, in order.
korin_core::Score named_tracks(std::vector<std::string> names);

// A file holding `text`, replacing any.
void write_file(const std::filesystem::path& path, std::string_view text);

// Every file and folder below `root`, relative to it.
std::set<std::string> tree(const std::filesystem::path& root);

}  // namespace korin_test
