// The configuration's layers and files. The effective configuration is the default record
// overlaid by config.json (the user's settings), credenciales.json (their secrets) and
// context.json (overrides above both), merged as JSON values whose objects keep their keys in
// byte order. The record's own operations (load, save, ...) are in config.hpp.
//
// Each operation without a Platform uses system_platform(); the directory is asked afresh every
// time. Warnings go through plat::sys::warn with target "vesk_config" and the fields `path` and
// `error`.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "plat/json/value.hpp"
#include "vesk_config/platform.hpp"

namespace vesk_config {

// A layer file is read up to 64 MiB; a larger one, or anything but a regular file at its name (a
// FIFO, a link to a device), is an unreadable layer.
inline constexpr std::size_t kMaxLayerBytes = 64 * 1024 * 1024;

// A save waits at most 5 s for another process's save of the same layer ("<file>.lock" beside
// the layer files), then fails naming the lock.
inline constexpr std::chrono::seconds kSaveLockPatience{5};

enum class ConfigLayer : std::uint8_t {
  Defaults = 0,     // the default record, no file
  User = 1,         // config.json
  Context = 2,      // context.json
  Credentials = 3,  // credenciales.json
};

struct ConfigError {
  enum class Kind : std::uint8_t { NoConfigDir, Io, Json, Watcher };
  Kind kind = Kind::Io;
  std::error_code code;  // Io and Watcher
  std::string detail;    // the failure's text, naming the file where there is one

  static ConfigError no_config_dir() { return {Kind::NoConfigDir, {}, {}}; }
  static ConfigError io(std::error_code code, const std::filesystem::path& path = {});
  static ConfigError json(std::string detail) { return {Kind::Json, {}, std::move(detail)}; }
  static ConfigError watcher(std::error_code code, std::string detail);
};

// "no hay directorios de usuario en esta plataforma", "io: ...", "json: ...", "notify: ...".
std::string to_string(const ConfigError& error);

// ---- Paths (none without a configuration directory) ----
std::optional<std::filesystem::path> config_dir(const Platform& platform = system_platform());
std::optional<std::filesystem::path> user_config_path(const Platform& platform = system_platform());
std::optional<std::filesystem::path> context_config_path(
    const Platform& platform = system_platform());
std::optional<std::filesystem::path> credentials_path(const Platform& platform = system_platform());

// ---- Values ----
// Objects merge member by member (recursively); anything else in the overlay replaces the base.
// Keys stay in byte order when both values had them so, and then the merge is one pass over both.
void merge_json(plat::json::Value& base, plat::json::Value overlay);

// What `full` holds that `base` does not: equal members (1 and 1.0 differ) and objects in which
// nothing differs are left out; keys only `base` has leave no trace.
plat::json::Value diff_sparse(const plat::json::Value& base, const plat::json::Value& full);

// Moves every member named "token", "secret", "api_key", "password" or "passphrase", at any depth
// of objects (never inside arrays), into the returned object, which mirrors their nesting. Objects
// of `value` that were or became empty are removed.
plat::json::Value extraer_secretos(plat::json::Value& value);

// The defaults merged with the layers below `layer`, in the order config.json,
// credenciales.json, context.json; credenciales.json is merged whenever the walk passes it. So
// Credentials gives the effective configuration, and User the defaults alone. A missing file is
// skipped silently; an unreadable or malformed one with a warning.
plat::json::Value efectiva_hasta(ConfigLayer layer, const Platform& platform = system_platform());

}  // namespace vesk_config
