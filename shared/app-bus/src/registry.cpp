/*
 * Collects app entries from three sources, the app files in a folder, the built-in list and the
 * desktop entries, and answers lookups over them. Files and built-ins are joined by identifier;
 * desktop entries come afterwards and only under labels still free. The list is sorted by label
 * when a registry is built, and lookups return pointers into it, so the registry must outlive
 * them. Opening a target takes the first handler in that order. A separate step writes starter
 * files for some built-ins when the folder has no app file.
 */
#include "app_bus/registry.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <unordered_set>

#include "app_bus/app_file.hpp"
#include "app_bus/desktop.hpp"
#include "builtin.hpp"
#include "plat/sys/diag.hpp"
#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace app_bus::registry {

namespace {

namespace fs = std::filesystem;
using entry::AppEntry;

// A path between double quotes with backslash escapes, as the diagnostics show it. Bytes that are
// not UTF-8 show as \xNN.
std::string quoted(const fs::path& path) {
  const std::string& bytes = path.native();
  // Decided for the whole path: one invalid byte makes each byte from 0x80 up show as \xNN, so a
  // valid "ñ" in the same path shows as \xC3\xB1.
  const bool utf8 = plat::unicode::is_valid_utf8(bytes);
  std::string out = "\"";
  for (const char ch : bytes) {
    // char may be signed, and a negative value would count as below 0x20 in the checks further
    // down.
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F)
          out += fmt::format("\\u{{{:x}}}", byte);
        else if (byte >= 0x80 && !utf8)
          out += fmt::format("\\x{:02X}", byte);
        else
          out += ch;
    }
  }
  return out + "\"";
}

// The file's text, or why it could not be had; text that is not UTF-8 counts as unreadable.
std::expected<std::string, std::error_code> read_text(const fs::path& path) {
  auto bytes = plat::sys::read_file(path, {.max_bytes = kMaxAppFileBytes});
  if (bytes && !plat::unicode::is_valid_utf8(*bytes))
    return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
  return bytes;
}

// Letter case counts, so "a.TOML" is no app file. Neither is a file named just ".toml", whose
// extension is empty.
bool is_app_file(const fs::path& path) {
  return path.extension() == ".toml";
}

// Written in place under its final name, replacing what was there.
std::error_code write_whole(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::system_category()};
  std::error_code error;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // An interrupted write has written nothing and is tried again; a short one moves the start of
    // `text` past the bytes that went out.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = {errno, std::system_category()};
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing can report a late write failure, but it must not hide an earlier error.
  if (::close(fd) != 0 && !error) error = {errno, std::system_category()};
  return error;
}

// Appends the desktop entries whose lower-cased label is not taken yet; the first one wins.
void add_desktop_entries(std::vector<AppEntry>& entries, const plat::sys::Env& env) {
  // A label "Notas" already in the list drops a desktop "NOTAS". Each desktop label is taken once
  // added, so a later twin is dropped too. The entries passed in are not checked against each
  // other.
  std::unordered_set<std::string> taken;
  for (const AppEntry& e : entries)
    taken.insert(plat::unicode::to_lower(e.label));
  for (AppEntry& d : desktop::discover_desktop_entries(env))
    if (taken.insert(plat::unicode::to_lower(d.label)).second) entries.push_back(std::move(d));
}

// A file's entry over a built-in one of the same identifier.
void merge_into(AppEntry& base, const AppEntry& file) {
  for (const std::string& pattern : file.handles)
    if (std::ranges::find(base.handles, pattern) == base.handles.end())
      base.handles.push_back(pattern);
  base.launch = file.launch;
  base.label = file.label;
  if (file.icon) base.icon = file.icon;
  if (file.category) base.category = file.category;
}

}  // namespace

AppRegistry::AppRegistry(std::vector<AppEntry> entries) : entries_(std::move(entries)) {
  // Labels compare byte by byte, so "Zip" comes before "abc". Entries with equal labels have no
  // fixed order among themselves.
  std::ranges::sort(entries_, {}, &AppEntry::label);
}

// Null when no entry has the identifier. Nothing here makes identifiers unique, so with twins the
// first in label order is returned.
const AppEntry* AppRegistry::get(std::string_view id) const {
  const auto it = std::ranges::find(entries_, id, &AppEntry::id);
  return it == entries_.end() ? nullptr : &*it;
}

// An entry without a category matches no name, not even the empty one.
std::vector<const AppEntry*> AppRegistry::in_category(std::string_view category) const {
  std::vector<const AppEntry*> found;
  for (const AppEntry& e : entries_)
    if (e.category == category) found.push_back(&e);
  return found;
}

std::vector<const AppEntry*> AppRegistry::handlers_for(std::string_view mime) const {
  std::vector<const AppEntry*> found;
  for (const AppEntry& e : entries_)
    if (e.handles_mime(mime)) found.push_back(&e);
  return found;
}

// No handler gives an empty optional, and a failed start gives the error without trying later
// handlers. When the first handler is not Exec, the result is an Opened with an empty child, so
// the caller still learns which entry was chosen.
std::expected<std::optional<Opened>, plat::process::StartError> AppRegistry::open_with(
    std::string_view mime, std::string_view target, const plat::sys::Env& env) const {
  const auto handlers = handlers_for(mime);
  if (handlers.empty()) return std::nullopt;
  auto started = launch::open(*handlers.front(), target, env);
  if (!started) return std::unexpected(std::move(started.error()));
  return Opened{*handlers.front(), std::move(*started)};
}

std::expected<std::optional<Opened>, plat::process::StartError> AppRegistry::open_with(
    std::string_view mime, std::string_view target) const {
  return open_with(mime, target, plat::sys::Env::process());
}

AppRegistry AppRegistry::discover(const plat::sys::Env& env) {
  const auto dir = app_file::apps_dir(env);
  if (!dir) return {};
  std::vector<AppEntry> entries;
  std::error_code ec;
  // These error_code forms report instead of throwing: a folder that is missing or cannot be read
  // ends the loop, and the entries found so far are kept.
  for (fs::directory_iterator it(*dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const fs::path& path = it->path();
    if (!is_app_file(path)) continue;
    const auto text = read_text(path);
    // A bad file costs only its own entry: it is reported on stderr and the scan goes on.
    if (!text) {
      plat::sys::write_line(
          plat::sys::Stream::Err,
          fmt::format("app-bus: no se pudo leer {}: {}", quoted(path), text.error().message()));
      continue;
    }
    auto found = app_file::parse_entry(*text);
    if (!found) {
      plat::sys::write_line(plat::sys::Stream::Err,
                            fmt::format("app-bus: {} no declara una app válida", quoted(path)));
      continue;
    }
    entries.push_back(std::move(*found));
  }
  return AppRegistry(std::move(entries));
}

AppRegistry AppRegistry::discover() {
  return discover(plat::sys::Env::process());
}

AppRegistry AppRegistry::discover_merged(const plat::sys::Env& env) {
  // The registry is a temporary, so its vector is moved out, not copied.
  std::vector<AppEntry> entries = discover(env).entries_;
  add_desktop_entries(entries, env);
  return AppRegistry(std::move(entries));
}

AppRegistry AppRegistry::discover_merged() {
  return discover_merged(plat::sys::Env::process());
}

AppRegistry AppRegistry::with_defaults(const plat::sys::Env& env) {
  std::map<std::string, AppEntry> by_id;
  for (AppEntry& e : default_entries())
    by_id.insert_or_assign(e.id, std::move(e));
  // Two files with the same identifier merge as well: the first in label order enters the map, and
  // the second is then laid over it, so its launch and label win. The loop's reference to the
  // member keeps the whole temporary registry alive.
  for (const AppEntry& file : discover(env).entries_) {
    if (const auto it = by_id.find(file.id); it != by_id.end())
      merge_into(it->second, file);
    else
      by_id.emplace(file.id, file);
  }
  std::vector<AppEntry> entries;
  entries.reserve(by_id.size());
  for (auto& [id, e] : by_id)
    entries.push_back(std::move(e));
  // Comes after the merge, so desktop labels are compared with those the files have set.
  add_desktop_entries(entries, env);
  return AppRegistry(std::move(entries));
}

AppRegistry AppRegistry::with_defaults() {
  return with_defaults(plat::sys::Env::process());
}

std::expected<std::size_t, std::error_code> seed_default_apps(const plat::sys::Env& env) {
  const auto dir = app_file::apps_dir(env);
  if (!dir) return 0;
  std::error_code ec;
  // A single app file, even one that does not parse, means that the folder is in use and nothing
  // is written.
  for (fs::directory_iterator it(*dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (is_app_file(it->path())) return 0;
  // A folder that does not exist yet has left its error here; it is created next.
  ec.clear();
  fs::create_directories(*dir, ec);
  if (ec) return std::unexpected(ec);

  const std::vector<AppEntry> builtin = default_entries();
  std::size_t written = 0;
  // Identifiers with no built-in entry or no seed text are skipped and not counted. The identifier
  // names the file: "notas" goes to notas.toml.
  for (const std::string_view id : detail::seed_ids()) {
    const auto it = std::ranges::find(builtin, id, &AppEntry::id);
    if (it == builtin.end()) continue;
    const auto text = app_file::seed_toml(*it);  // none for a kind other than Exec
    if (!text) continue;
    if (const auto error = write_whole(*dir / (std::string(id) + ".toml"), *text))
      return std::unexpected(error);
    ++written;
  }
  return written;
}

std::expected<std::size_t, std::error_code> seed_default_apps() {
  return seed_default_apps(plat::sys::Env::process());
}

}  // namespace app_bus::registry
