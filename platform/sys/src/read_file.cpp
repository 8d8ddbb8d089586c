#include "plat/sys/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "plat/sys/memory.hpp"

namespace plat::sys {

namespace {

std::error_code read_error() {
  return {errno, std::generic_category()};
}

// Closes the descriptor whichever way reading ends.
struct OpenFile {
  int fd;
  ~OpenFile() { ::close(fd); }
};

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      ReadOptions options) {
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (options.follow_links ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::unexpected(read_error());
  const OpenFile file{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(read_error());
  if (S_ISDIR(info.st_mode))
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(info.st_mode)) return std::unexpected(make_error_code(FileError::NotRegular));
  const std::size_t limit = options.max_bytes.value_or(SIZE_MAX);
  const auto too_large = std::unexpected(std::make_error_code(std::errc::file_too_large));
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large;

  std::string out;
  if (info.st_size > 0) {
    // The size it has now, read straight into place: no regrowth, and huge pages for a large
    // file, where 4 KB page faults cost a virtual machine more than the reading.
    std::error_code failed;
    const auto size = static_cast<std::size_t>(info.st_size);
    out.resize_and_overwrite(size, [&](char* buf, std::size_t n) {
      advise_huge_pages(buf, n);
      // Up to the size only (n may be the whole capacity): the end is found by the reads below.
      n = std::min(n, size);
      std::size_t got = 0;
      while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) failed = read_error();
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      return got;
    });
    if (failed) return std::unexpected(failed);
  }
  // Files of /proc and /sys say 0 and may hold more, and a file may grow while it is read: the
  // limit is kept while reading on.
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(read_error());
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > limit - out.size()) return too_large;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace plat::sys
