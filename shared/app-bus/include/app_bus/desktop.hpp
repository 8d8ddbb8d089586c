// app_bus::desktop — the applications that installed programs declare in freedesktop.org desktop
// entry files, as Exec entries. Read only; a small subset of the format: the [Desktop Entry]
// group, eight keys, no localized keys, no quoting in Exec.
//
//   [Desktop Entry]
//   Type=Application
//   Name=Visor
//   Exec=visor --nuevo %U           → program "visor", args {"--nuevo"}
//   Categories=Graphics;Viewer;     → category "Gráficos"
//   MimeType=image/png;image/jpeg;
//
// Nothing here reports an error: directories and files that cannot be read are skipped.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app_bus/entry.hpp"
#include "plat/process.hpp"
#include "plat/sys/env.hpp"

namespace app_bus::desktop {

// A desktop entry file is read up to 1 MiB; a larger one, or anything but a regular file (a FIFO
// named *.desktop), is skipped like an unreadable one.
inline constexpr std::size_t kMaxDesktopEntryBytes = 1024 * 1024;
// A scan goes at most 32 directories deep below an applications directory...
inline constexpr int kMaxScanDepth = 32;
// ...and looks at no more than 20,000 directory entries below each one (its own files are still
// read past that), so a link to "/" ends soon.
inline constexpr std::size_t kMaxScanEntries = 20'000;

// A directory by identity rather than by name: links name one directory in many ways.
struct DirId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirId&) const = default;
  auto operator<=>(const DirId&) const = default;
};

// What one scan remembers across its applications directories: the identifiers met and every
// directory entered, so a directory reached twice (through links, from any directory of the
// search list) is read once.
struct Scan {
  std::unordered_set<std::string> seen;
  std::set<DirId> visited;
};

// The applications directories scanned, in order: the data home's ($XDG_DATA_HOME when absolute,
// else $HOME/.local/share; none without either), then each non-empty piece of $XDG_DATA_DIRS
// ("/usr/local/share:/usr/share" when unset, empty or not UTF-8), each with "/applications".
std::vector<std::filesystem::path> search_list(const plat::sys::Env& env);

// Every visible application of the search list, in scan order: directories in search order, files
// in listing order, a subdirectory's files where it is listed. The first directory that holds an
// identifier decides it, even with a hidden or unreadable file, so there are no repeats; and a
// directory reached again through a link is not read again.
std::vector<entry::AppEntry> discover_desktop_entries(const plat::sys::Env& env);
std::vector<entry::AppEntry> discover_desktop_entries();  // the process environment

// Scans one tree below `root` (symbolic links followed, a directory the scan already entered
// skipped, within kMaxScanDepth and kMaxScanEntries), appending what it finds to `out`. The
// identifier of a file is its path below `root` with "/" turned into "-": kde4/viewer.desktop →
// "kde4-viewer.desktop".
void collect_desktop_dir(const std::filesystem::path& root, const std::filesystem::path& dir,
                         Scan& state, std::vector<entry::AppEntry>& out);
// The same, remembering directories for this tree alone.
void collect_desktop_dir(const std::filesystem::path& root, const std::filesystem::path& dir,
                         std::unordered_set<std::string>& seen, std::vector<entry::AppEntry>& out);

// The entry a file's text declares under the identifier `id`, or none: it needs Type=Application,
// a non-empty Name, an Exec with a program, and neither Hidden=true nor NoDisplay=true. Field
// codes (%f, %U, …) are dropped from Exec and "%%" becomes "%".
std::optional<entry::AppEntry> parse_desktop_entry(std::string_view id, std::string_view text);

// The group shown for a Categories value: the first row of a fixed table that any of its
// categories names, ignoring ASCII case ("Network" → "Internet"), else "Otros".
std::string categoria_primaria(std::string_view categories);

// Gives a child about to start XDG_DATA_DIRS="/usr/local/share:/usr/share" when its environment
// has none that is set, UTF-8 and not blank. korin's own environment is left alone.
void asegurar_xdg_data_dirs(plat::process::Command& command);

}  // namespace app_bus::desktop
