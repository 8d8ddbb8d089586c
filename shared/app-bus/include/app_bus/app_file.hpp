// app_bus::app_file — application files: one small TOML file per application in the per-user
// folder "quarnell/apps", read into an AppEntry and written from one. Nothing here touches the
// disk; callers read and write the texts.
//
//   id = "notas"
//   label = "Notas"
//   handles = ["text/"]
//
//   [launch]
//   exec = "notas"
//   args = []
//
// Reading takes any TOML layout of that content (comments, key order, an inline launch table);
// keys are case-sensitive and unknown ones are ignored. Writing gives exactly the layout above.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_bus/entry.hpp"
#include "plat/sys/env.hpp"

namespace app_bus::app_file {

// The per-user configuration directory, then "quarnell/apps" ($XDG_CONFIG_HOME when absolute,
// else $HOME/.config); none without either. Not created here.
std::optional<std::filesystem::path> apps_dir(const plat::sys::Env& env);
std::optional<std::filesystem::path> apps_dir();  // from the process environment

// One file as written, a field per key.
struct LaunchFile {
  std::optional<std::string> exec;
  std::vector<std::string> args;
  std::optional<std::string> action;
  std::optional<std::string> wasm;
  std::optional<std::string> grant;
  bool operator==(const LaunchFile&) const = default;
};
struct AppFile {
  std::string id;
  std::string label;
  std::optional<std::string> icon;
  std::optional<std::string> category;
  std::vector<std::string> handles;
  LaunchFile launch;
  bool operator==(const AppFile&) const = default;
};

// The entry a file declares, or none: not TOML, `id`, `label` or `launch` missing, a listed key of
// another type, or no `exec`, `action` or `wasm`. The first of those three present decides the
// kind; the launch keys that kind does not use are dropped.
std::optional<entry::AppEntry> parse_entry(std::string_view text);

// A text that is not UTF-8 cannot go into a TOML file.
struct WriteError {
  std::string field;  // "label", "handles", "launch.args", …
  bool operator==(const WriteError&) const = default;
};
std::string to_string(const WriteError& e);  // "app-bus: `label` no es UTF-8 válido"

// The file text for an entry: root keys, an empty line, then [launch]; each text in the first
// TOML string form that holds it unchanged.
std::expected<std::string, WriteError> entry_to_toml(const entry::AppEntry& entry);

// The default file the registry seeds for an Exec entry: id, label, icon (U+25CB when none),
// category ("fabro" when none), an empty line, [launch] and exec, all as escaped basic strings.
// None for another kind of entry or a text that is not UTF-8.
std::optional<std::string> seed_toml(const entry::AppEntry& entry);

}  // namespace app_bus::app_file
