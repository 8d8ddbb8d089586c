/*
 * Replaces a file by writing a temporary and renaming it over the target, so a reader opening the
 * target by name finds the old content or the new, not a half-written mix. An AtomicFile goes from
 * open or open_unique through write to finish, which flushes and closes, and then publish, which
 * moves the temporary into place; commit runs both. The descriptor and the ownership flag record
 * how far it has got, and the destructor discards a temporary it still owns. The write_atomic
 * overloads run the whole sequence for content already in memory.
 */
#include "plat/sys/atomic_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::sys {

namespace {

// Reads errno, so it has to run before any other call that could overwrite it, close included.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Flushes the folder that holds the file, because a rename is a change to the folder and fsync on
// the file does not cover it. A bare file name has an empty parent, which stands for the working
// directory.
std::expected<void, std::error_code> fsync_folder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  const int rc = ::fsync(fd);
  const std::error_code ec = rc < 0 ? last_error() : std::error_code{};
  ::close(fd);
  if (ec) return std::unexpected(ec);
  return {};
}

// The exclusive create never follows a link someone planted at the name; whatever stands there
// (a stale temporary, a link, a fifo) is removed and the create tried again, and something that
// races in between gets one more removal; after that the save fails rather than loop.
std::expected<int, std::error_code> create_temporary(const std::filesystem::path& temp,
                                                     std::filesystem::perms mode) {
  for (int attempt = 0;; ++attempt) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0) return fd;
    // Attempts 0 and 1 may each clear the name and go round again; attempt 2 reports EEXIST.
    // ENOENT from the unlink below only means that the obstacle has already gone.
    if (errno != EEXIST || attempt == 2) return std::unexpected(last_error());
    // A folder gives EISDIR here: it is reported, never emptied.
    if (::unlink(temp.c_str()) < 0 && errno != ENOENT) return std::unexpected(last_error());
  }
}

// "config.json" -> "config.<six>.json.tmp": the random part before the extension keeps the name
// ending the way the format's temporaries do.
std::filesystem::path unique_name(const std::filesystem::path& target) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // From the kernel each time: processes forked from one another must not draw the same names.
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Without kernel randomness, the low 48 bits of clock and process id, mixed by exclusive or,
    // fill the six bytes, lowest first.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] =
          static_cast<unsigned char>((now ^ static_cast<std::uint64_t>(::getpid())) >> (8 * i));
  }
  std::string six(6, ' ');
  for (std::size_t i = 0; i < six.size(); ++i)
    six[i] = kLetters[bytes[i] % kLetters.size()];
  const std::filesystem::path name = target.filename();
  std::filesystem::path temp = target;
  // The temporary stays in the target's folder, since rename cannot cross file systems. Only the
  // last extension moves behind the random part: "a.tar.gz" gives "a.tar.<six>.gz.tmp", and
  // "notes" gives "notes.<six>.tmp".
  temp.replace_filename(name.stem().string() + "." + six + name.extension().string() + ".tmp");
  return temp;
}

}  // namespace

AtomicFile::AtomicFile(int fd, std::filesystem::path target, std::filesystem::path temp)
    : fd_(fd), target_(std::move(target)), temp_(std::move(temp)) {}

// The source is left with no descriptor and no ownership, so its destructor neither closes the
// file nor removes the temporary that now belongs to the new object.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owns_temp_(std::exchange(other.owns_temp_, false)),
      durable_(other.durable_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)) {}

AtomicFile::~AtomicFile() {
  discard();
}

// The caller picks the temporary's name, and whatever already stands there is removed first, so
// two writers must not share one name at the same time.
std::expected<AtomicFile, std::error_code> AtomicFile::open(std::filesystem::path target,
                                                            std::filesystem::path temp,
                                                            std::filesystem::perms mode) {
  const auto fd = create_temporary(temp, mode);
  if (!fd) return std::unexpected(fd.error());
  return AtomicFile(*fd, std::move(target), std::move(temp));
}

std::expected<AtomicFile, std::error_code> AtomicFile::open_unique(std::filesystem::path target,
                                                                   std::filesystem::perms mode) {
  // A name already taken may be another writer's live temporary, so it is left alone and a new one
  // is drawn; after 101 collisions the error is returned.
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temp = unique_name(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0) return AtomicFile(fd, std::move(target), std::move(temp));
    if (errno != EEXIST || attempt == 100) return std::unexpected(last_error());
  }
}

// Can be called again at no cost: each exchange marks its resource as released, so a second call
// finds nothing to do. Removal errors are dropped, as the destructor has no way to report them.
void AtomicFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!std::exchange(owns_temp_, false)) return;
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

// Loops because a single write may take only part of the bytes. On an error the descriptor stays
// open and the temporary stays owned, which leaves the cleanup to the destructor.
std::expected<void, std::error_code> AtomicFile::write(std::span<const std::byte> bytes) {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::error_code> AtomicFile::write(std::string_view text) {
  return write(std::as_bytes(std::span(text.data(), text.size())));
}

std::expected<void, std::error_code> AtomicFile::finish() {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  // The content is flushed before the rename; otherwise a crash could leave the target's name on
  // data that never reached the disk.
  const bool synced = !durable_ || ::fsync(fd_) == 0;
  std::error_code ec = synced ? std::error_code{} : last_error();
  // Close can report a late write error, so its result counts too, but an earlier fsync error
  // takes precedence.
  if (::close(std::exchange(fd_, -1)) < 0 && !ec) ec = last_error();
  if (ec) {
    discard();
    return std::unexpected(ec);
  }
  return {};
}

std::expected<void, std::error_code> AtomicFile::publish() {
  if (fd_ >= 0) {
    if (auto finished = finish(); !finished) return finished;
  }
  // Reached with no ownership when the file was already published, discarded or moved from.
  if (!owns_temp_) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  // Ownership ends before the rename, since afterwards the temporary's name may no longer be this
  // object's to remove. If the rename fails, the destructor therefore leaves the temporary, and
  // commit removes it itself.
  owns_temp_ = false;
  // The exchange needs an existing target, so a first save fails here and falls through to the
  // plain rename.
  if (swap_ && !durable_ && swap_with_target()) return {};
  if (::rename(temp_.c_str(), target_.c_str()) < 0) return std::unexpected(last_error());
  if (!durable_) return {};
  // An error from this point on means the new content is already at the target but the rename may
  // not survive a crash.
  return fsync_folder(target_);
}

// Exchanges the two names in one step, then unlinks the old content, which now has the temporary's
// name. False means the new content is still under the temporary's name and the caller should try
// rename, which also yields the proper error when the target is a folder.
bool AtomicFile::swap_with_target() {
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) < 0)
    return false;
  if (::unlink(temp_.c_str()) == 0 || errno == ENOENT) return true;
  // A folder stood at the target (no rename may replace one): it goes back where it was.
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) < 0)
    return true;  // the new content stands at the target; the folder keeps the temporary's name
  return false;
}

std::expected<void, std::error_code> AtomicFile::commit() {
  if (auto finished = finish(); !finished) return finished;
  auto published = publish();
  if (!published) {
    // After a successful rename whose folder flush failed, the temporary's name is already gone
    // and this removal does nothing.
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
  }
  return published;
}

namespace {

// Whether `target` is a regular file (not a link) whose content is exactly `bytes`, read in
// stretches and given up at the first difference. When durable, a match is also flushed, so that
// skipping the write never leaves the content less safe than writing it would.
bool holds_exactly(const std::filesystem::path& target, std::span<const std::byte> bytes,
                   bool durable) {
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  // Comparing the type and size first settles most mismatches without reading any content.
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) == bytes.size();
  // One byte more than expected lets a read notice a file that has grown since fstat, and keeps
  // the buffer non-empty for empty content, so a read of 0 really means end of file. The cap is
  // 256 KiB.
  std::vector<std::byte> buffer(same ? std::min<std::size_t>(bytes.size() + 1, 256 << 10) : 0);
  std::size_t at = 0;
  while (same) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file counts as a match only when all the expected bytes were seen; a file cut short
      // meanwhile, or a read error, does not match.
      same = n == 0 && at == bytes.size();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    // The length test comes first because it keeps memcmp from reading past the end of the
    // expected bytes.
    same = got <= bytes.size() - at && std::memcmp(buffer.data(), bytes.data() + at, got) == 0;
    at += got;
  }
  if (same && durable) same = ::fsync(fd) == 0 && fsync_folder(target).has_value();
  ::close(fd);
  return same;
}

std::expected<void, std::error_code> write_whole(const std::filesystem::path& target,
                                                 const std::filesystem::path& temp,
                                                 std::span<const std::byte> bytes,
                                                 const AtomicWriteOptions& options) {
  // A failed comparison is not an error: an unreadable or missing target simply gets written.
  if (options.skip_if_same && holds_exactly(target, bytes, options.durable)) return {};
  auto file = AtomicFile::open(target, temp, options.mode);
  if (!file) return std::unexpected(file.error());
  if (!options.durable) file->without_syncs();
  if (options.swap_in) file->swap_in();
  // Returning early destroys the AtomicFile, which closes and removes the temporary.
  if (auto w = file->write(bytes); !w) return w;
  return file->commit();
}

}  // namespace

std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::span<const std::byte> bytes,
                                                  std::filesystem::perms mode) {
  // Every option except the mode keeps its default from AtomicWriteOptions.
  return write_whole(target, temp, bytes, {.mode = mode});
}

std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::string_view text,
                                                  const AtomicWriteOptions& options) {
  return write_whole(target, temp, std::as_bytes(std::span(text.data(), text.size())), options);
}

std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::span<const std::byte> bytes,
                                                  const AtomicWriteOptions& options) {
  return write_whole(target, temp, bytes, options);
}

std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::string_view text,
                                                  std::filesystem::perms mode) {
  return write_atomic(target, temp, std::as_bytes(std::span(text.data(), text.size())), mode);
}

}  // namespace plat::sys
