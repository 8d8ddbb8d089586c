// Reading a whole file at once.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "plat/sys/file_error.hpp"

namespace plat::sys {

struct ReadOptions {
  // false: a symbolic link at the path itself is refused (too_many_symbolic_link_levels) rather
  // than followed, for files in folders where a link could have been planted.
  bool follow_links = true;
  // A file longer than this is refused (file_too_large) without being read whole; each caller
  // names its own limit. None: no limit.
  std::optional<std::size_t> max_bytes;
};

// Every byte of the file, or the system's error: a missing file gives no_such_file_or_directory,
// a folder is_a_directory. Bytes come as they are (no text conversion). Only a regular file is
// read: the path is opened without waiting (O_NONBLOCK) and without taking a terminal (O_NOCTTY),
// and a FIFO, device or socket there gives FileError::NotRegular at once, so a FIFO or a link to
// /dev/zero planted at the path can neither hang the reader nor exhaust its memory.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      ReadOptions options = {});

}  // namespace plat::sys
