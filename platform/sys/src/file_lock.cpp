#include "plat/sys/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace plat::sys {

namespace {

std::error_code lock_error() {
  return {errno, std::generic_category()};
}

// Whether `fd` is still the file named `path`: the last holder may have removed it (and someone
// made a new one) while this process waited on the old one.
bool still_named(int fd, const std::filesystem::path& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held, so no one can take the old file for the current one.
  ::unlink(path_.c_str());
  ::close(fd_);
}

std::expected<FileLock, std::error_code> FileLock::acquire(const std::filesystem::path& path,
                                                           std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(lock_error());
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK || Clock::now() >= deadline) {
        ::close(fd);
        return std::unexpected(error == EWOULDBLOCK
                                   ? make_error_code(FileError::LockBusy)
                                   : std::error_code(error, std::generic_category()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (still_named(fd, path)) return FileLock(fd, path);
    ::close(fd);
  }
}

}  // namespace plat::sys
