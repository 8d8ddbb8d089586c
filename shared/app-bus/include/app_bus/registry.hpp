// app_bus::registry — the applications a suite program can start or hand a file or address to:
// the suite's built-in table, the user's application files and the desktop's entries, in
// ascending label order (UTF-8 bytes: "Zeta" before "alfa").
//
//   const auto env = plat::sys::Env::process();
//   const auto apps = app_bus::registry::AppRegistry::with_defaults(env);
//   for (const auto* app : apps.in_category("estudio")) show(app->label);
//   auto opened = apps.open_with("audio/midi", "/home/ana/tema.mid", env);
//
// Discovery reads the disk anew each time; a registry is a plain value.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app_bus/entry.hpp"
#include "app_bus/launch.hpp"
#include "plat/sys/env.hpp"

namespace app_bus::registry {

// An application file is read up to 1 MiB.
inline constexpr std::size_t kMaxAppFileBytes = 1024 * 1024;

// What open_with started: the handler, and its process (none for a kind that starts nothing).
struct Opened {
  entry::AppEntry handler;
  std::optional<plat::process::Child> process;
};

class AppRegistry {
 public:
  AppRegistry() = default;
  // Sorts the entries by label; entries with equal labels keep no defined order.
  explicit AppRegistry(std::vector<entry::AppEntry> entries);

  const std::vector<entry::AppEntry>& entries() const { return entries_; }

  // The first entry with exactly this identifier, or null.
  const entry::AppEntry* get(std::string_view id) const;
  // The entries whose category is exactly this text (case included).
  std::vector<const entry::AppEntry*> in_category(std::string_view category) const;
  // The entries that handle the MIME type (entry::AppEntry::handles_mime).
  std::vector<const entry::AppEntry*> handlers_for(std::string_view mime) const;

  // Opens `target` with the first handler of the type only (launch::open; no fallback to the
  // next). None when nothing handles the type; the start error unchanged when it fails.
  std::expected<std::optional<Opened>, plat::process::StartError> open_with(
      std::string_view mime, std::string_view target, const plat::sys::Env& env) const;
  std::expected<std::optional<Opened>, plat::process::StartError> open_with(
      std::string_view mime, std::string_view target) const;

  // The application files of app_file::apps_dir alone (files ending exactly in ".toml"). A file
  // that cannot be read (anything but a regular file, or one past kMaxAppFileBytes), or declares
  // no application, is skipped with an "app-bus: " line.
  static AppRegistry discover(const plat::sys::Env& env);
  static AppRegistry discover();
  // Application files, then the desktop entries whose lower-cased label no entry has yet.
  static AppRegistry discover_merged(const plat::sys::Env& env);
  static AppRegistry discover_merged();
  // The built-in table with the application files merged in by identifier (a file's label and
  // launch win, its icon and category when it has them, its MIME patterns added after the
  // table's), then the desktop entries as in discover_merged.
  static AppRegistry with_defaults(const plat::sys::Env& env);
  static AppRegistry with_defaults();

 private:
  std::vector<entry::AppEntry> entries_;
};

// The suite's built-in applications, in table order: Exec entries with an icon and a category.
std::vector<entry::AppEntry> default_entries();

// When the application files directory holds no ".toml" file: creates it and writes the seed file
// of each seeded built-in application (app_file::seed_toml), returning how many were written;
// 0 otherwise, or without a directory. The first creation or write error is returned; files
// written before it stay.
std::expected<std::size_t, std::error_code> seed_default_apps(const plat::sys::Env& env);
std::expected<std::size_t, std::error_code> seed_default_apps();

}  // namespace app_bus::registry
