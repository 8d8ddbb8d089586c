// A configuration directory of its own for each test, under a fresh temporary folder, reached
// through the platform value: no test reads or sets the process environment.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vesk_config/platform.hpp"

namespace vesk_config_test {

class ConfigDirTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vesk_config_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dir_ = root_ / "vesk";  // not created: saving and watching must create it
    // 0, so a file's mode is the mode it was created with, whatever the runner's umask.
    old_umask_ = umask(0);
    platform_.config_dir = [dir = dir_] { return std::optional(dir); };
    platform_.state_dir = [dir = root_ / "state" / "vesk"] { return std::optional(dir); };
    platform_.power_supply_root = root_ / "power";  // missing: on mains
  }
  void TearDown() override {
    umask(old_umask_);
    std::filesystem::remove_all(root_);
  }

  void put(const std::string& name, std::string_view text) const {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool has(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::filesystem::perms mode(const std::string& name) const {
    return std::filesystem::status(dir_ / name).permissions();
  }

  std::filesystem::path root_;
  std::filesystem::path dir_;
  vesk_config::Platform platform_;
  mode_t old_umask_ = 0;
};

}  // namespace vesk_config_test
