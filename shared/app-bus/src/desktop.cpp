/*
 * Turns desktop entry files into application entries by walking the directories of the search list
 * one after another and parsing each accepted file as it is met. One Scan is passed through all of
 * them, so what an earlier directory claimed is skipped later and the order of the list is the
 * order of precedence. The entry budget, in contrast, starts afresh for each tree. Failures show
 * only as missing entries.
 */
#include "app_bus/desktop.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <utility>

#include "plat/sys/read_file.hpp"
#include "plat/unicode.hpp"
#include "plat/unicode/text.hpp"

namespace app_bus::desktop {

namespace {

namespace fs = std::filesystem;

// Shared by the scan and by asegurar_xdg_data_dirs, so both fall back to the same directories.
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

// stat follows links, so a link and its target give the same identity. A dangling link gives none
// and is then treated as a file.
std::optional<DirId> dir_id(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return DirId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The pieces are views into `text`, which must outlive them. "a;;b;" gives "a" and "b".
std::vector<std::string_view> split_nonempty(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t cut = text.find(at);
    const std::string_view piece = text.substr(0, cut);
    if (!piece.empty()) pieces.push_back(piece);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return pieces;
}

// Only a whole word counts as a code: "%U" does, while "--file=%f" does not and keeps its "%f".
bool is_field_code(std::string_view word) {
  return word.size() == 2 && word[0] == '%' && word != "%%";
}

// Pairs are taken from the left, each written once: "100%%" becomes "100%". A single "%" stays.
std::string unescape_percent(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    out += word[i];
    if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') ++i;
  }
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// What is left of one applications directory's scan.
struct Budget {
  // Passed by reference through the recursion, so all subdirectories of a tree draw on the same
  // count.
  std::size_t entries = kMaxScanEntries;
};

// The caller has already put `dir` in state.visited. `prefix` is empty or ends in "/", and depth 1
// is the directory the walk started from.
void scan(const fs::path& dir, const std::string& prefix, int depth, Scan& state, Budget& budget,
          std::vector<entry::AppEntry>& out) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  // An error while opening or advancing ends this listing quietly; entries already found are kept.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Past the budget only the applications directory's own files are still read.
    if (budget.entries == 0 && depth > 1) return;
    // Every listed item counts, whatever its kind. The test keeps the unsigned count from wrapping
    // below zero while depth 1 goes on.
    if (budget.entries > 0) --budget.entries;
    const fs::path& path = it->path();
    const std::string name = path.filename().native();
    if (const auto id = dir_id(path)) {
      // A directory reached again through a link, here or anywhere earlier in the scan, is not
      // read twice: a fan-out of links cannot multiply its entries, nor a link loop go round.
      if (budget.entries > 0 && depth < kMaxScanDepth && state.visited.insert(*id).second)
        scan(path, prefix + name + "/", depth + 1, state, budget, out);
      continue;
    }
    if (path.extension() != ".desktop") continue;
    std::string file_id = plat::unicode::utf8_lossy(prefix + name);
    std::ranges::replace(file_id, '/', '-');
    // The identifier is claimed before the file is read, so a copy with Hidden=true in the data
    // home masks the one in /usr/share. Since "/" became "-", a/b.desktop and a-b.desktop compete
    // for one identifier and the first listed wins.
    if (!state.seen.insert(file_id).second) continue;
    const auto text = plat::sys::read_file(path, {.max_bytes = kMaxDesktopEntryBytes});
    if (!text || !plat::unicode::is_valid_utf8(*text)) continue;
    if (auto found = parse_desktop_entry(file_id, *text)) out.push_back(std::move(*found));
  }
}

}  // namespace

std::vector<fs::path> search_list(const plat::sys::Env& env) {
  std::vector<fs::path> list;
  const auto data_home = env.raw("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME counts as unset and falls through to HOME.
  if (data_home && data_home->starts_with('/'))
    list.push_back(fs::path(*data_home) / "applications");
  else if (const auto home = env.raw("HOME"))
    list.push_back(fs::path(*home) / ".local/share/applications");
  auto dirs = env.get("XDG_DATA_DIRS");
  if (!dirs || dirs->empty()) dirs = std::string(kDefaultDataDirs);
  for (const std::string_view piece : split_nonempty(*dirs, ':'))
    list.push_back(fs::path(piece) / "applications");
  return list;
}

std::vector<entry::AppEntry> discover_desktop_entries(const plat::sys::Env& env) {
  Scan state;
  std::vector<entry::AppEntry> out;
  // The directory serves as its own root, so identifiers of its direct files carry no prefix.
  for (const fs::path& dir : search_list(env))
    collect_desktop_dir(dir, dir, state, out);
  return out;
}

std::vector<entry::AppEntry> discover_desktop_entries() {
  return discover_desktop_entries(plat::sys::Env::process());
}

void collect_desktop_dir(const fs::path& root, const fs::path& dir, Scan& state,
                         std::vector<entry::AppEntry>& out) {
  std::string prefix;
  // For root /usr/share/applications and its subdirectory kde4 the prefix is "kde4/". A directory
  // outside the root uses its whole path instead.
  if (dir != root) {
    const fs::path below = dir.lexically_relative(root);
    const bool inside = !below.empty() && *below.begin() != "..";
    prefix = (inside ? below : dir).native() + "/";
  }
  // Marking the root keeps a link inside `dir` from leading back up into it. When both are the
  // same directory this is skipped, or the next check would return at once.
  if (const auto id = dir_id(root); id && dir != root) state.visited.insert(*id);
  const auto id = dir_id(dir);
  if (!id || !state.visited.insert(*id).second) return;
  Budget budget;
  scan(dir, prefix, 1, state, budget, out);
}

void collect_desktop_dir(const fs::path& root, const fs::path& dir,
                         std::unordered_set<std::string>& seen, std::vector<entry::AppEntry>& out) {
  // The caller's identifiers are moved in and, with the new ones added, moved back afterwards.
  Scan state{.seen = std::move(seen)};
  collect_desktop_dir(root, dir, state, out);
  seen = std::move(state.seen);
}

std::optional<entry::AppEntry> parse_desktop_entry(std::string_view id, std::string_view text) {
  std::optional<std::string> name, command, type, icon;
  bool hidden = false;
  bool no_display = false;
  std::vector<std::string> mime;
  std::string categories;

  bool in_group = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = plat::unicode::trim_white_space(line);
    if (line.empty()) continue;
    if (line.starts_with('[')) {
      // Any other header closes the group, so an Exec under a later [Desktop Action …] does not
      // replace the main one.
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group || line.starts_with('#')) continue;
    // Only the first "=" divides the line, so "Exec=visor --modo=a" keeps its second one.
    // "Name[es]" is a different key from "Name" and is ignored.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = plat::unicode::trim_white_space(line.substr(0, eq));
    const std::string value(plat::unicode::trim_white_space(line.substr(eq + 1)));
    if (key == "Name") {
      // The first Name wins, even an empty one, whereas for the other keys the last line wins.
      if (!name) name = value;
    } else if (key == "Exec") {
      command = value;
    } else if (key == "Type") {
      type = value;
    } else if (key == "Icon") {
      icon = value;
    } else if (key == "Hidden") {
      hidden = value == "true";
    } else if (key == "NoDisplay") {
      no_display = value == "true";
    } else if (key == "MimeType") {
      // Cleared so that a repeated MimeType replaces the earlier list rather than adding to it.
      mime.clear();
      for (const std::string_view piece : split_nonempty(value, ';'))
        mime.emplace_back(piece);
    } else if (key == "Categories") {
      categories = value;
    }
  }

  if (no_display || hidden || type != "Application" || !name || !command) return std::nullopt;
  std::vector<std::string> words;
  for (const std::string_view word : plat::unicode::split_white_space(*command))
    if (!is_field_code(word)) words.push_back(unescape_percent(word));
  // An Exec of "%U" alone leaves no words. This check also makes front() and begin() + 1 below
  // valid.
  if (words.empty() || name->empty()) return std::nullopt;

  entry::Exec exec{.program = std::move(words.front()),
                   .args = std::vector<std::string>(std::make_move_iterator(words.begin() + 1),
                                                    std::make_move_iterator(words.end()))};
  return entry::AppEntry{
      .id = std::string(id),
      .label = std::move(*name),
      .icon = std::move(icon),
      .category = categoria_primaria(categories),
      .handles = std::move(mime),
      .launch = std::move(exec),
  };
}

std::string categoria_primaria(std::string_view categories) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kGroups{{
      {"AudioVideo", "Multimedia"},
      {"Audio", "Multimedia"},
      {"Video", "Multimedia"},
      {"Development", "Desarrollo"},
      {"Education", "Educación"},
      {"Game", "Juegos"},
      {"Graphics", "Gráficos"},
      {"Network", "Internet"},
      {"Office", "Oficina"},
      {"Science", "Ciencia"},
      {"Settings", "Configuración"},
      {"System", "Sistema"},
      {"Utility", "Accesorios"},
  }};
  const auto pieces = split_nonempty(categories, ';');
  // The table is the outer loop, so its order decides, not the file's: "Utility;Graphics;" gives
  // "Gráficos" because Graphics has the earlier row.
  for (const auto& [category, group] : kGroups)
    if (std::ranges::any_of(
            pieces, [&](std::string_view p) { return equals_ignoring_ascii_case(p, category); }))
      return std::string(group);
  return "Otros";
}

void asegurar_xdg_data_dirs(plat::process::Command& command) {
  const auto dirs = command.env.get("XDG_DATA_DIRS");
  if (dirs && !plat::unicode::trim_white_space(*dirs).empty()) return;
  // The default goes into extra_env; command.env itself is only read.
  command.extra_env.emplace_back("XDG_DATA_DIRS", kDefaultDataDirs);
}

}  // namespace app_bus::desktop
