// app_bus::launch — starting applications, and opening files and web addresses with them.
//
// Every program starts from an argument vector (no shell) with korin's standard streams and
// working directory, the environment handed in, and the PATH of that environment. What starts is
// returned as a plat::process::Child: hold it, wait() for it or drop it (it runs on, and is reaped
// when it ends). Start failures are the system's error (plat::process::StartError).
//
//   const auto env = plat::sys::Env::process();
//   auto opened = app_bus::launch::open(editor, "/home/ana/notas.txt", env);
//   auto page = app_bus::launch::open_url("https://example.org", env);
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_bus/entry.hpp"
#include "plat/process.hpp"
#include "plat/sys/env.hpp"

namespace app_bus::launch {

using plat::process::Child;
using plat::process::StartError;

// A started process, or none when the entry's kind starts nothing.
using Started = std::expected<std::optional<Child>, StartError>;

// The arguments with the target placed in: every "%f", then every "%u", of an argument replaced by
// the target; when no argument has either, the target is appended (even an empty one). A target
// that begins with "-" or "+" goes in as "./target", the same file, so the program never reads it
// as an option or a command.
std::vector<std::string> expand_target(const std::vector<std::string>& args,
                                       std::string_view target);

// Opens `target` with an Exec entry (its arguments through expand_target); other kinds start
// nothing. Exec children get XDG_DATA_DIRS when `env` has none (desktop::asegurar_xdg_data_dirs).
Started open(const entry::AppEntry& entry, std::string_view target, const plat::sys::Env& env);
Started open(const entry::AppEntry& entry, std::string_view target);  // the process environment

// Starts the entry as declared: Exec with its arguments unchanged; Wasm through
// "vistral-wasm-open --hash <module> [--grant <grant>] [--name <label>]"; Action starts nothing.
Started spawn(const entry::AppEntry& entry, const plat::sys::Env& env);
Started spawn(const entry::AppEntry& entry);

// Starts entries for callers that only need to know whether something started.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // true: a process started; false: the entry's kind starts none; an error: the system's text.
  virtual std::expected<bool, std::string> launch(const entry::AppEntry& entry) = 0;
};

// Starts processes (spawn) and releases them at once.
class ProcessLauncher final : public Launcher {
 public:
  explicit ProcessLauncher(plat::sys::Env env = plat::sys::Env::process()) : env_(std::move(env)) {}
  std::expected<bool, std::string> launch(const entry::AppEntry& entry) override;

 private:
  plat::sys::Env env_;
};

// The commands to try for an address, in order: one per ":"-separated piece of BROWSER (trimmed,
// split into words at white space; "%s" in a word becomes the address, else the address is
// appended), then "xdg-open <url>", then "gio open <url>".
std::vector<std::vector<std::string>> resolve_open_command(std::string_view url,
                                                           std::optional<std::string_view> browser);

// Starts the first candidate of resolve_open_command (BROWSER from `env`, when set and not empty)
// that starts; the last failure when none does. An address that begins with "-" or "+" is refused
// (invalid_argument) and nothing starts.
std::expected<Child, StartError> open_url(std::string_view url, const plat::sys::Env& env);
std::expected<Child, StartError> open_url(std::string_view url);

// The desktop file identifier of the default https handler, as "xdg-mime query default
// x-scheme-handler/https" prints it (trimmed; invalid UTF-8 replaced); none when it cannot run or
// prints nothing.
std::optional<std::string> default_browser(const plat::sys::Env& env);
std::optional<std::string> default_browser();

// Whether the entry handles "x-scheme-handler/https", "x-scheme-handler/http" or "text/html".
bool es_navegador(const entry::AppEntry& entry);

// The desktop entries (desktop::discover_desktop_entries) that es_navegador accepts, in scan order.
std::vector<entry::AppEntry> installed_browsers(const plat::sys::Env& env);
std::vector<entry::AppEntry> installed_browsers();

}  // namespace app_bus::launch
