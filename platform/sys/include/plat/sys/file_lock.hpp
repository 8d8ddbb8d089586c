// An advisory lock between processes that save the same files: flock(2) on a lock file of its
// own beside them. Readers take none; they read whole files that a rename put in place.
//
//   auto lock = plat::sys::FileLock::acquire(dir / "config.json.lock", std::chrono::seconds(5));
//   if (!lock) return fail(lock.error());  // FileError::LockBusy: another process kept it
//   ... read, merge, write and rename while it is held ...
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <system_error>

#include "plat/sys/file_error.hpp"

namespace plat::sys {

class FileLock {
 public:
  // Opens or creates `path` (mode 0600, never through a link) and takes the lock, trying again
  // every millisecond until `patience` has passed; then FileError::LockBusy. The file exists only
  // while someone holds or waits for it: the holder removes it when it lets go, and a waiter that
  // then wins the removed file tries again on the name.
  static std::expected<FileLock, std::error_code> acquire(const std::filesystem::path& path,
                                                          std::chrono::milliseconds patience);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();  // removes the file and lets go

  const std::filesystem::path& path() const { return path_; }

 private:
  FileLock(int fd, std::filesystem::path path);

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace plat::sys
