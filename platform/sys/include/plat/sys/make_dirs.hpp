// Creating a folder and its missing parents with a chosen mode, for folders korin makes in the
// user's data folder (0700 there, as the XDG base-directory rules ask).
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace plat::sys {

inline constexpr std::filesystem::perms owner_only_dir = std::filesystem::perms::owner_all;

// Makes `dir` and every missing folder above it, each with `mode` (less the umask). Folders that
// exist are left as they are, whatever their mode. A file where a folder belongs gives
// not_a_directory; any other failure is the system's error.
std::expected<void, std::error_code> make_dirs(const std::filesystem::path& dir,
                                               std::filesystem::perms mode);

}  // namespace plat::sys
