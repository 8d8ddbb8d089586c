#include "vesk_config/layers.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/json.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/log.hpp"
#include "plat/sys/read_file.hpp"
#include "vesk_config/config.hpp"
#include "vesk_config/json.hpp"

namespace vesk_config {

namespace fs = std::filesystem;
using plat::json::Member;
using plat::json::Object;
using plat::json::Value;

namespace {

constexpr std::string_view kLogTarget = "vesk_config";

void warn_about(std::string_view message, const fs::path& path, std::string error) {
  plat::sys::warn(kLogTarget, message, {{"path", path.string()}, {"error", std::move(error)}});
}

bool is_empty_object(const Value& v) {
  const Object* o = v.object();
  return o && o->empty();
}

bool is_secret(std::string_view key) {
  return key == "token" || key == "secret" || key == "api_key" || key == "password" ||
         key == "passphrase";
}

std::optional<fs::path> in_config_dir(const Platform& platform, std::string_view name) {
  auto dir = platform.config_dir();
  if (!dir) return std::nullopt;
  return *dir / name;
}

// One layer file read as a value: none when it is missing (or there is no directory), else the
// value with its keys sorted, or why it could not be used (after a warning).
struct LayerRead {
  std::optional<Value> value;
  std::optional<ConfigError> failure;
};

LayerRead read_layer(const std::optional<fs::path>& path) {
  if (!path) return {};
  auto bytes = plat::sys::read_file(*path);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return {};
    warn_about("vesk-config: read failed", *path, bytes.error().message());
    return {std::nullopt, ConfigError::io(bytes.error(), *path)};
  }
  auto value = plat::json::parse(*bytes);
  if (!value) {
    const std::string error = to_string(value.error());
    warn_about("vesk-config: parse failed", *path, error);
    return {std::nullopt, ConfigError::json(fmt::format("{}: {}", path->string(), error))};
  }
  // Kept in byte order like every value here, so equal objects compare equal however a file
  // ordered them.
  plat::json::sort_keys(*value);
  return {std::move(*value), std::nullopt};
}

// The files a walk up to `layer` reaches, in merge order.
struct Layers {
  LayerRead user, credentials, context;
};

bool reaches_files(ConfigLayer layer) {
  return layer == ConfigLayer::Context || layer == ConfigLayer::Credentials;
}

Layers read_layers(ConfigLayer layer, const Platform& platform) {
  Layers l;
  if (!reaches_files(layer)) return l;
  l.user = read_layer(user_config_path(platform));
  l.credentials = read_layer(credentials_path(platform));
  if (layer == ConfigLayer::Credentials) l.context = read_layer(context_config_path(platform));
  return l;
}

Value merge_up_to(const Layers& l, ConfigLayer layer) {
  Value merged = to_value(VeskConfig{});
  if (reaches_files(layer)) {
    if (l.user.value) merge_json(merged, *l.user.value);
    if (l.credentials.value) merge_json(merged, *l.credentials.value);
  }
  if (layer == ConfigLayer::Credentials && l.context.value) merge_json(merged, *l.context.value);
  return merged;
}

fs::path temporary_for(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";  // "config.json.tmp"
  return temp;
}

std::expected<void, ConfigError> write_layer_file(const fs::path& target, const Value& value) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::unexpected(ConfigError::io(ec, target.parent_path()));
  // Owner-only: config.json keeps the keys of named entries (inside `ias`, an array, where no
  // secret is looked for) and context.json may hold secrets of its own.
  auto written = plat::sys::write_atomic(target, temporary_for(target), plat::json::to_text(value),
                                         plat::sys::owner_only);
  if (!written) return std::unexpected(ConfigError::io(written.error(), target));
  return {};
}

}  // namespace

// ---- Errors ----

ConfigError ConfigError::io(std::error_code code, const fs::path& path) {
  std::string detail =
      path.empty() ? code.message() : fmt::format("{}: {}", path.string(), code.message());
  return {Kind::Io, code, std::move(detail)};
}

ConfigError ConfigError::watcher(std::error_code code, std::string detail) {
  return {Kind::Watcher, code, std::move(detail)};
}

std::string to_string(const ConfigError& error) {
  switch (error.kind) {
    case ConfigError::Kind::NoConfigDir:
      return "no hay directorios de usuario en esta plataforma";
    case ConfigError::Kind::Io:
      return "io: " + error.detail;
    case ConfigError::Kind::Json:
      return "json: " + error.detail;
    case ConfigError::Kind::Watcher:
      return "notify: " + error.detail;
  }
  return error.detail;
}

// ---- Paths ----

std::optional<fs::path> config_dir(const Platform& platform) {
  return platform.config_dir();
}

std::optional<fs::path> user_config_path(const Platform& platform) {
  return in_config_dir(platform, "config.json");
}

std::optional<fs::path> context_config_path(const Platform& platform) {
  return in_config_dir(platform, "context.json");
}

std::optional<fs::path> credentials_path(const Platform& platform) {
  return in_config_dir(platform, "credenciales.json");
}

// ---- Values ----

void merge_json(Value& base, Value overlay) {
  Object* into = base.object();
  Object* from = overlay.object();
  if (!into || !from) {
    base = std::move(overlay);
    return;
  }
  auto& members = into->members();
  for (Member& m : from->members()) {
    if (Value* existing = into->find(m.key)) {
      merge_json(*existing, std::move(m.value));
      continue;
    }
    const auto at = std::lower_bound(
        members.begin(), members.end(), m.key,
        [](const Member& member, const std::string& key) { return member.key < key; });
    members.insert(at, std::move(m));
  }
}

Value diff_sparse(const Value& base, const Value& full) {
  const Object* b = base.object();
  const Object* f = full.object();
  if (!b || !f) return base == full ? Value{Object{}} : full;
  Object out;
  for (const Member& m : f->members()) {
    const Value* below = b->find(m.key);
    if (!below) {
      out.members().push_back(m);
      continue;
    }
    Value differs = diff_sparse(*below, m.value);
    if (!is_empty_object(differs)) out.members().push_back({m.key, std::move(differs)});
  }
  return out;
}

Value extraer_secretos(Value& value) {
  Object secrets;
  Object* object = value.object();
  if (!object) return secrets;
  std::vector<std::string> gone;
  for (Member& m : object->members()) {
    if (is_secret(m.key)) {
      secrets.members().push_back({m.key, std::move(m.value)});
      gone.push_back(m.key);
      continue;
    }
    Value inner = extraer_secretos(m.value);
    if (!is_empty_object(inner)) secrets.members().push_back({m.key, std::move(inner)});
    if (is_empty_object(m.value)) gone.push_back(m.key);
  }
  std::erase_if(object->members(), [&](const Member& m) {
    return std::find(gone.begin(), gone.end(), m.key) != gone.end();
  });
  return secrets;
}

Value efectiva_hasta(ConfigLayer layer, const Platform& platform) {
  return merge_up_to(read_layers(layer, platform), layer);
}

// ---- The record's files ----

VeskConfig VeskConfig::load(const Platform& platform) {
  const Value merged = efectiva_hasta(ConfigLayer::Credentials, platform);
  auto config = vesk_config::from_value<VeskConfig>(merged);
  if (config) return std::move(*config);
  plat::sys::warn(kLogTarget, "vesk-config: load fell back to defaults",
                  {{"error", to_string(config.error())}});
  return VeskConfig{};
}

std::optional<VeskConfig> VeskConfig::load_layer(ConfigLayer layer, const Platform& platform) {
  const auto path = path_for(layer, platform);
  if (!path) return std::nullopt;
  const auto bytes = plat::sys::read_file(*path);
  if (!bytes) {
    if (bytes.error() != std::errc::no_such_file_or_directory)
      warn_about("vesk-config: read failed", *path, bytes.error().message());
    return std::nullopt;
  }
  auto config = vesk_config::from_text<VeskConfig>(*bytes);
  if (!config) {
    warn_about("vesk-config: parse failed", *path, to_string(config.error()));
    return std::nullopt;
  }
  return std::move(*config);
}

VeskConfig VeskConfig::de_casa(const fs::path& home) {
  const auto bytes = plat::sys::read_file(home / ".config" / "vesk" / "config.json");
  if (!bytes) return VeskConfig{};
  auto config = vesk_config::from_text<VeskConfig>(*bytes);
  return config ? std::move(*config) : VeskConfig{};
}

std::optional<fs::path> VeskConfig::path(const Platform& platform) {
  return user_config_path(platform);
}

std::optional<fs::path> VeskConfig::path_for(ConfigLayer layer, const Platform& platform) {
  if (layer == ConfigLayer::Defaults) return std::nullopt;
  return layer == ConfigLayer::User ? user_config_path(platform) : context_config_path(platform);
}

std::expected<fs::path, ConfigError> VeskConfig::save(const VeskConfig& config,
                                                      const Platform& platform) {
  return save_to(config, ConfigLayer::User, platform);
}

std::expected<fs::path, ConfigError> VeskConfig::save_to(const VeskConfig& config,
                                                         ConfigLayer layer,
                                                         const Platform& platform) {
  if (layer == ConfigLayer::Defaults) return std::unexpected(ConfigError::no_config_dir());
  const auto target = path_for(layer, platform);
  if (!target) return std::unexpected(ConfigError::no_config_dir());

  // A layer that load could not use would be overwritten without what it holds (and the
  // credentials deleted with it): refuse before touching anything.
  const Layers layers = read_layers(ConfigLayer::Credentials, platform);
  for (const LayerRead* read : {&layers.user, &layers.credentials, &layers.context})
    if (read->failure) return std::unexpected(*read->failure);
  if (auto fits =
          vesk_config::from_value<VeskConfig>(merge_up_to(layers, ConfigLayer::Credentials));
      !fits)
    return std::unexpected(ConfigError::json(to_string(fits.error())));

  std::error_code ec;
  fs::create_directories(target->parent_path(), ec);
  if (ec) return std::unexpected(ConfigError::io(ec, target->parent_path()));

  // A context layer (and a credentials one, written there too) sits on config.json and the
  // credentials; the user layer on the defaults alone.
  const ConfigLayer below = layer == ConfigLayer::User ? ConfigLayer::User : ConfigLayer::Context;
  Value sparse = diff_sparse(merge_up_to(layers, below), to_value(config));

  if (layer == ConfigLayer::User) {
    const Value secrets = extraer_secretos(sparse);
    if (const auto credentials = credentials_path(platform)) {
      if (is_empty_object(secrets)) {
        if (fs::remove(*credentials, ec); ec)
          return std::unexpected(ConfigError::io(ec, *credentials));
      } else if (auto w = write_layer_file(*credentials, secrets); !w) {
        return std::unexpected(w.error());
      }
    }
  }
  if (auto w = write_layer_file(*target, sparse); !w) return std::unexpected(w.error());
  return *target;
}

}  // namespace vesk_config
