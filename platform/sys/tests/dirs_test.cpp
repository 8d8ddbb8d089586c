/*
 * Checks how per-user, temporary and runtime folders are chosen from environment variables. Each
 * test feeds a table of made-up environments through a lookup, so the real environment plays no
 * part. An XDG or TMPDIR value counts only when it is an absolute path; otherwise the fallback
 * applies, and where there is none the result is empty.
 */
#include "plat/sys/dirs.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using plat::sys::user_dir;
using plat::sys::UserDir;

TEST(UserDirs, XdgVariableWhenAbsoluteElseUnderHome) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    UserDir which;
    std::optional<std::filesystem::path> want;
  };
  // With XDG_CONFIG_HOME set to "relative" and HOME to "/h", the variable is ignored and the
  // result is /h/.config/vesk. Each kind of folder reads its own variable, so a set
  // XDG_CONFIG_HOME leaves State under HOME. Without a usable variable, an empty or missing HOME
  // gives no folder at all.
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/ana"}}, UserDir::Config, "/cfg/vesk"},
      {{{"HOME", "/home/ana"}}, UserDir::Config, "/home/ana/.config/vesk"},
      {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, UserDir::Config, "/h/.config/vesk"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, UserDir::Config, "/h/.config/vesk"},
      {{{"XDG_STATE_HOME", "/st"}, {"HOME", "/h"}}, UserDir::State, "/st/vesk"},
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/h"}}, UserDir::State, "/h/.local/state/vesk"},
      {{{"XDG_DATA_HOME", "/d"}}, UserDir::Data, "/d/vesk"},
      {{{"HOME", "/h"}}, UserDir::Data, "/h/.local/share/vesk"},
      {{{"HOME", ""}}, UserDir::Config, std::nullopt},
      {{{"XDG_STATE_HOME", "st"}}, UserDir::State, std::nullopt},
      {{}, UserDir::Data, std::nullopt},
  };
  for (const Case& c : cases) {
    // Unset gives nullopt while a variable set to "" gives an empty string, so user_dir itself has
    // to reject the empty one.
    const auto env = [&](std::string_view name) -> std::optional<std::string> {
      const auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(user_dir(c.which, "vesk", env), c.want)
        << static_cast<int>(c.which) << " " << c.want.value_or("none");
  }
}

TEST(TempDir, TmpdirWhenAbsoluteElseSlashTmp) {
  struct Case {
    const char* what;
    // std::less<> allows lookups by string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> env;
    std::filesystem::path want;
  };
  // There is always an answer here: anything but an absolute TMPDIR ends at /tmp.
  const Case cases[] = {
      {"absolute", {{"TMPDIR", "/var/tmp"}}, "/var/tmp"},
      {"relative", {{"TMPDIR", "tmp"}}, "/tmp"},
      {"empty", {{"TMPDIR", ""}}, "/tmp"},
      {"unset", {}, "/tmp"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::sys::temp_dir(plat::sys::Env::of(c.env)), c.want) << c.what;
}

TEST(RuntimeDir, XdgRuntimeDirOnlyWhenAbsolute) {
  struct Case {
    const char* what;
    std::map<std::string, std::string, std::less<>> env;
    std::optional<std::filesystem::path> want;
  };
  // No fallback here: the caller must handle nullopt. The last row sets TMPDIR to show that it is
  // not used instead.
  const Case cases[] = {
      {"absolute", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, "/run/user/1000"},
      {"relative", {{"XDG_RUNTIME_DIR", "run"}}, std::nullopt},
      {"empty", {{"XDG_RUNTIME_DIR", ""}}, std::nullopt},
      {"unset, never the temporary folder", {{"TMPDIR", "/tmp"}}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::sys::runtime_dir(plat::sys::Env::of(c.env)), c.want) << c.what;
}

}  // namespace
