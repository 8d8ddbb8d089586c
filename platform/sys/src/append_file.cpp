/*
 * Appends text to a file, created with mode 0600 when missing and refused when its last component
 * is a symbolic link, and reports whether every byte was written.
 */
#include "plat/sys/append_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace plat::sys {

bool append_private(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return done == text.size();
}

}  // namespace plat::sys
