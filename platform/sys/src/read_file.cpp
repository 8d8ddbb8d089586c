#include "plat/sys/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace plat::sys {

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      ReadOptions options) {
  const int flags = O_RDONLY | O_CLOEXEC | (options.follow_links ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  std::string out;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Opening a folder succeeds; reading it is where EISDIR comes from.
      const std::error_code ec(errno, std::generic_category());
      ::close(fd);
      return std::unexpected(ec);
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace plat::sys
