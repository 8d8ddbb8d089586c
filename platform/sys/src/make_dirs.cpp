/*
 * Creates a folder and its missing parents by recursing up to the first one that exists, then
 * making each level on the way back. A folder already there counts as success, also when another
 * process wins the race.
 */
#include "plat/sys/make_dirs.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace plat::sys {

namespace fs = std::filesystem;

std::expected<void, std::error_code> make_dirs(const fs::path& dir, fs::perms mode) {
  std::error_code ec;
  const auto st = fs::status(dir, ec);
  if (fs::is_directory(st)) return {};
  if (fs::exists(st)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));

  const fs::path parent = dir.parent_path();
  // "a/b/" has the parent "a/b": the trailing separator names the same folder.
  if (!dir.has_filename()) return make_dirs(parent, mode);
  // A one-part relative path such as "a" has an empty parent, so there is nothing above it to
  // make.
  if (!parent.empty() && parent != dir) {
    if (auto made = make_dirs(parent, mode); !made) return made;
  }
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) == 0) return {};
  const int error = errno;
  // Another process made it meanwhile.
  if (error == EEXIST && fs::is_directory(dir, ec)) return {};
  // The name is taken by something else, such as a dangling link, which the status check above
  // sees as absent.
  if (error == EEXIST) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return std::unexpected(std::error_code(error, std::generic_category()));
}

}  // namespace plat::sys
