/*
 * Derives folder paths from an Env without touching the disk. An XDG variable counts only when it
 * holds an absolute path; user_dir then falls back to HOME, runtime_dir to none, and temp_dir to a
 * fixed path.
 */
#include "plat/sys/dirs.hpp"

namespace plat::sys {

std::optional<std::filesystem::path> user_dir(UserDir which, std::string_view app, const Env& env) {
  struct Rule {
    std::string_view variable;
    std::string_view under_home;
  };
  static constexpr Rule rules[] = {
      {"XDG_CONFIG_HOME", ".config"},
      {"XDG_STATE_HOME", ".local/state"},
      {"XDG_DATA_HOME", ".local/share"},
  };
  // The enumerator's value is the index, so the table must keep the order of UserDir.
  const Rule& rule = rules[static_cast<std::size_t>(which)];
  // A relative value is invalid by the XDG rules and is ignored, as is an empty one.
  if (auto xdg = env(rule.variable); xdg && !xdg->empty()) {
    std::filesystem::path dir(*xdg);
    if (dir.is_absolute()) return dir / app;
  }
  if (auto home = env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / rule.under_home / app;
  return std::nullopt;
}

std::optional<std::filesystem::path> runtime_dir(const Env& env) {
  if (auto dir = env("XDG_RUNTIME_DIR"); dir && !dir->empty()) {
    std::filesystem::path path(*dir);
    if (path.is_absolute()) return path;
  }
  return std::nullopt;
}

std::filesystem::path temp_dir(const Env& env) {
  // An empty value needs no test of its own, because an empty path is not absolute.
  if (auto tmp = env("TMPDIR")) {
    std::filesystem::path dir(*tmp);
    if (dir.is_absolute()) return dir;
  }
  return "/tmp";
}

}  // namespace plat::sys
