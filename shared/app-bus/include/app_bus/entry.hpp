// app_bus::entry — the suite's record of one application: what to show, which MIME types it opens
// and how it is started.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_bus::entry {

// A program run with arguments, no shell; `program` is a name looked up on the search path, or a
// path.
struct Exec {
  std::string program;
  std::vector<std::string> args;
  bool operator==(const Exec&) const = default;
};
// An action identifier; starting it runs no process, the caller decides what it does.
struct Action {
  std::string action;
  bool operator==(const Action&) const = default;
};
// A WebAssembly module, by hash, for the suite's module launcher, with an optional grant.
struct Wasm {
  std::string module;
  std::optional<std::string> grant;
  bool operator==(const Wasm&) const = default;
};
using Launch = std::variant<Exec, Action, Wasm>;

struct AppEntry {
  std::string id;
  std::string label;
  std::optional<std::string> icon;  // an icon name, a path or one symbol character
  std::optional<std::string> category;
  std::vector<std::string> handles;  // MIME types; one ending in "/" stands for every type under it
  Launch launch;

  // Whether a pattern of `handles` equals `mime`, or is non-empty, ends in "/" and begins it.
  // Bytes compared exactly, case included.
  bool handles_mime(std::string_view mime) const;

  bool operator==(const AppEntry&) const = default;
};

}  // namespace app_bus::entry
