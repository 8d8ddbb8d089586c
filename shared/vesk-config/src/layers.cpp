#include "vesk_config/layers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "plat/json.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/file_lock.hpp"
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

// A layer file, read whole and bounded: a FIFO or a device at its name fails at once.
std::expected<std::string, std::error_code> read_layer_bytes(const fs::path& path) {
  return plat::sys::read_file(path, {.max_bytes = kMaxLayerBytes});
}

// One layer file read as a value: none when it is missing (or there is no directory), else the
// value with its keys sorted, or why it could not be used (after a warning). `bytes` keeps what
// was read, for a save that must put the file back.
struct LayerRead {
  std::optional<Value> value;
  std::optional<ConfigError> failure;
  std::optional<std::string> bytes;
};

LayerRead read_layer(const std::optional<fs::path>& path) {
  if (!path) return {};
  auto bytes = read_layer_bytes(*path);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return {};
    warn_about("vesk-config: read failed", *path, bytes.error().message());
    return {std::nullopt, ConfigError::io(bytes.error(), *path), std::nullopt};
  }
  auto value = plat::json::parse(*bytes);
  if (!value) {
    const std::string error = to_string(value.error());
    warn_about("vesk-config: parse failed", *path, error);
    return {std::nullopt, ConfigError::json(fmt::format("{}: {}", path->string(), error)),
            std::move(*bytes)};
  }
  // Kept in byte order like every value here, so equal objects compare equal however a file
  // ordered them.
  plat::json::sort_keys(*value);
  return {std::move(*value), std::nullopt, std::move(*bytes)};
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

// Where a layer file really is: a link (a dotfiles folder's, say) is written through, in its
// target's folder, so the link stays. A chain of links is followed to its end, existing or not.
fs::path written_through(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) break;
    path = (to.is_absolute() ? to : path.parent_path() / to).lexically_normal();
  }
  return path;
}

// Temporaries of `target` that a save killed halfway left behind (ours, "config.XXXXXX.json.tmp",
// and the fixed "config.json.tmp" of other writers). Under the lock no save of ours is writing
// one, so they are all stale.
void sweep_temporaries(const fs::path& target) {
  const std::string stem = target.stem().string() + ".";
  const std::string tail = target.extension().string() + ".tmp";
  const std::string fixed = target.filename().string() + ".tmp";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    const bool ours =
        name.size() == stem.size() + 6 + tail.size() && name.starts_with(stem) &&
        name.ends_with(tail) &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                    name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    std::error_code ignored;
    if ((ours || name == fixed) && !entry.is_directory(ignored)) fs::remove(entry.path(), ignored);
  }
}

// One file a save changes: its new content written whole under a temporary of its own, or its
// removal; and what it held before, to put back if the save cannot finish.
struct Change {
  fs::path file;                                 // where the content goes (links written through)
  std::optional<plat::sys::AtomicFile> written;  // none: the file is removed
  std::optional<std::string> before;             // none: there was no file
};

std::expected<Change, ConfigError> prepare(const fs::path& path, const Value* value,
                                           std::optional<std::string> before) {
  Change change{written_through(path), std::nullopt, std::move(before)};
  std::error_code ec;
  fs::create_directories(change.file.parent_path(), ec);
  if (ec) return std::unexpected(ConfigError::io(ec, change.file.parent_path()));
  sweep_temporaries(change.file);
  if (!value) return change;
  // Owner-only: config.json keeps the keys of named entries (inside `ias`, an array, where no
  // secret is looked for) and context.json may hold secrets of its own.
  auto file = plat::sys::AtomicFile::open_unique(change.file, plat::sys::owner_only);
  if (!file) return std::unexpected(ConfigError::io(file.error(), change.file));
  auto written = file->write(plat::json::to_text(*value));
  if (written) written = file->finish();
  if (!written) return std::unexpected(ConfigError::io(written.error(), file->temp()));
  change.written.emplace(std::move(*file));
  return change;
}

// Puts the change in place; a failed rename names the temporary it could not rename.
std::expected<void, ConfigError> publish(Change& change, const Platform& platform) {
  if (!change.written) {
    std::error_code ec;
    if (fs::remove(change.file, ec); ec) return std::unexpected(ConfigError::io(ec, change.file));
    return {};
  }
  auto published = platform.publish(*change.written);
  if (!published)
    return std::unexpected(ConfigError::io(published.error(), change.written->temp()));
  return {};
}

// Puts back what the file held before the save, as well as can be done.
void restore(const Change& change) {
  std::error_code ignored;
  if (!change.before) {
    fs::remove(change.file, ignored);
    return;
  }
  auto file = plat::sys::AtomicFile::open_unique(change.file, plat::sys::owner_only);
  if (file && file->write(*change.before)) (void)file->commit();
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

namespace {

bool by_key(const std::vector<Member>& members) {
  return std::is_sorted(members.begin(), members.end(),
                        [](const Member& a, const Member& b) { return a.key < b.key; });
}

}  // namespace

void merge_json(Value& base, Value overlay) {
  Object* into = base.object();
  Object* from = overlay.object();
  if (!into || !from) {
    base = std::move(overlay);
    return;
  }
  auto& members = into->members();
  auto& incoming = from->members();
  if (!by_key(members) || !by_key(incoming)) {
    // Objects out of order: member by member, each inserted where byte order puts it.
    for (Member& m : incoming) {
      if (Value* existing = into->find(m.key)) {
        merge_json(*existing, std::move(m.value));
        continue;
      }
      const auto at = std::lower_bound(
          members.begin(), members.end(), m.key,
          [](const Member& member, const std::string& key) { return member.key < key; });
      members.insert(at, std::move(m));
    }
    return;
  }
  // Both in byte order, as every value read here is: one pass over the two, however many members.
  std::vector<Member> merged;
  merged.reserve(members.size() + incoming.size());
  auto a = members.begin();
  auto b = incoming.begin();
  while (a != members.end() && b != incoming.end()) {
    if (a->key < b->key) {
      merged.push_back(std::move(*a++));
    } else if (b->key < a->key) {
      merged.push_back(std::move(*b++));
    } else {
      merge_json(a->value, std::move(b->value));
      merged.push_back(std::move(*a++));
      ++b;
    }
  }
  std::move(a, members.end(), std::back_inserter(merged));
  std::move(b, incoming.end(), std::back_inserter(merged));
  members = std::move(merged);
}

Value diff_sparse(const Value& base, const Value& full) {
  const Object* b = base.object();
  const Object* f = full.object();
  if (!b || !f) return base == full ? Value{Object{}} : full;
  const bool sorted = by_key(b->members());
  Object out;
  for (const Member& m : f->members()) {
    const Value* below = sorted ? b->find_sorted(m.key) : b->find(m.key);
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
  std::vector<Member> kept;
  for (Member& m : object->members()) {
    if (is_secret(m.key)) {
      secrets.members().push_back({m.key, std::move(m.value)});
      continue;
    }
    Value inner = extraer_secretos(m.value);
    if (!is_empty_object(inner)) secrets.members().push_back({m.key, std::move(inner)});
    if (!is_empty_object(m.value)) kept.push_back(std::move(m));
  }
  object->members() = std::move(kept);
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
  const auto bytes = read_layer_bytes(*path);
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
  const auto bytes = read_layer_bytes(home / ".config" / "vesk" / "config.json");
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

  std::error_code ec;
  fs::create_directories(target->parent_path(), ec);
  if (ec) return std::unexpected(ConfigError::io(ec, target->parent_path()));
  // Another process saving this layer reads, merges and writes under the same lock, so neither
  // save is built on a state the other is replacing.
  fs::path lock_path = *target;
  lock_path += ".lock";
  const auto lock = plat::sys::FileLock::acquire(lock_path, kSaveLockPatience);
  if (!lock) return std::unexpected(ConfigError::io(lock.error(), lock_path));

  // A layer that load could not use would be overwritten without what it holds (and the
  // credentials deleted with it): refuse before touching anything.
  Layers layers = read_layers(ConfigLayer::Credentials, platform);
  for (const LayerRead* read : {&layers.user, &layers.credentials, &layers.context})
    if (read->failure) return std::unexpected(*read->failure);
  if (auto fits =
          vesk_config::from_value<VeskConfig>(merge_up_to(layers, ConfigLayer::Credentials));
      !fits)
    return std::unexpected(ConfigError::json(to_string(fits.error())));

  // A context layer (and a credentials one, written there too) sits on config.json and the
  // credentials; the user layer on the defaults alone.
  const ConfigLayer below = layer == ConfigLayer::User ? ConfigLayer::User : ConfigLayer::Context;
  Value sparse = diff_sparse(merge_up_to(layers, below), to_value(config));

  // Every file's new content is written whole before any is put in place: the credentials first,
  // then the layer, and should the layer fail the credentials go back to what they were.
  std::vector<Change> changes;
  if (layer == ConfigLayer::User) {
    const Value secrets = extraer_secretos(sparse);
    if (const auto credentials = credentials_path(platform)) {
      const bool keep = !is_empty_object(secrets);
      auto change =
          prepare(*credentials, keep ? &secrets : nullptr, std::move(layers.credentials.bytes));
      if (!change) return std::unexpected(change.error());
      changes.push_back(std::move(*change));
    }
  }
  const LayerRead& own = layer == ConfigLayer::User ? layers.user : layers.context;
  auto change = prepare(*target, &sparse, own.bytes);
  if (!change) return std::unexpected(change.error());
  changes.push_back(std::move(*change));

  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (auto published = publish(changes[i], platform); !published) {
      for (std::size_t done = 0; done < i; ++done)
        restore(changes[done]);
      return std::unexpected(published.error());
    }
  }
  return *target;
}

}  // namespace vesk_config
