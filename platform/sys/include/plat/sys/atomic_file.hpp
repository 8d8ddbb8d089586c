// Atomic file replacement: the content goes to a temporary sibling (named by the caller), which
// is flushed to disk and renamed over the target, so a reader sees the old file or the new one,
// never a torn one. A failed write removes the temporary and leaves the target untouched.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace plat::sys {

// The mode a new file gets before the umask: 0666, or owner_only for files that hold secrets.
inline constexpr std::filesystem::perms kFileMode = std::filesystem::perms(0666);
inline constexpr std::filesystem::perms owner_only =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

class AtomicFile {
 public:
  // Creates `temp` afresh with `mode`: whatever stands at that name (a stale one left by a crash,
  // a link, a fifo) is removed first, so a save never writes through a planted link nor keeps a
  // stale file's wider mode. A folder there is an error.
  static std::expected<AtomicFile, std::error_code> open(std::filesystem::path target,
                                                         std::filesystem::path temp,
                                                         std::filesystem::perms mode = kFileMode);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  ~AtomicFile();  // without a successful commit: closes and removes the temporary

  std::expected<void, std::error_code> write(std::span<const std::byte> bytes);
  std::expected<void, std::error_code> write(std::string_view text);

  // fsync, close, rename over the target, fsync the folder. On failure the temporary is removed.
  std::expected<void, std::error_code> commit();

 private:
  AtomicFile(int fd, std::filesystem::path target, std::filesystem::path temp);
  void discard();

  int fd_ = -1;
  std::filesystem::path target_;
  std::filesystem::path temp_;
};

// The whole content in one call.
std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::span<const std::byte> bytes,
                                                  std::filesystem::perms mode = kFileMode);
std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::string_view text,
                                                  std::filesystem::perms mode = kFileMode);

}  // namespace plat::sys
