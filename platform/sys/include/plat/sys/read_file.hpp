// Reading a whole file at once.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace plat::sys {

struct ReadOptions {
  // false: a symbolic link at the path itself is refused (too_many_symbolic_link_levels) rather
  // than followed, for files in folders where a link could have been planted.
  bool follow_links = true;
};

// Every byte of the file, or the system's error: a missing file gives no_such_file_or_directory,
// a folder is_a_directory. Bytes come as they are (no text conversion).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      ReadOptions options = {});

}  // namespace plat::sys
