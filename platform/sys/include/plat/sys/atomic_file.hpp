// Atomic file replacement: the content goes to a temporary sibling (named by the caller, or made
// unique), which is flushed to disk and renamed over the target, so a reader sees the old file or
// the new one, never a torn one. A failed write removes the temporary and leaves the target
// untouched.
//
// A save that must publish several files together writes each whole first (finish), then renames
// them one after the other (publish):
//
//   auto a = AtomicFile::open_unique(dir / "a.json");   // dir/a.Xq3k9Z.json.tmp
//   auto b = AtomicFile::open_unique(dir / "b.json");
//   ... write both, finish() both ...
//   if (auto p = a->publish(); !p) fail(a->temp(), p.error());  // the temporary stays for a look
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

  // A temporary of its own beside `target`, which no other save (of this process or another)
  // can be writing: the target's name with six random letters and digits before its extension
  // and ".tmp" after ("config.json" -> "config.Xq3k9Z.json.tmp", "notes" -> "notes.Xq3k9Z.tmp"),
  // created exclusively with `mode`.
  static std::expected<AtomicFile, std::error_code> open_unique(
      std::filesystem::path target, std::filesystem::perms mode = kFileMode);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  // Without a commit or a publish: closes and removes the temporary.
  ~AtomicFile();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp() const { return temp_; }

  std::expected<void, std::error_code> write(std::span<const std::byte> bytes);
  std::expected<void, std::error_code> write(std::string_view text);

  // fsync and close: the content is whole on disk under the temporary's name. On failure the
  // temporary is removed.
  std::expected<void, std::error_code> finish();
  // After finish: rename the temporary over the target and fsync the folder. A failed rename
  // leaves the temporary where it is (temp() names it) and no longer owns it.
  std::expected<void, std::error_code> publish();

  // finish and publish; on any failure the temporary is removed.
  std::expected<void, std::error_code> commit();

  // finish and publish leave out their fsyncs: readers still see the old file or the new one,
  // but a crash of the machine (not of the process) may lose the new content. For a small file
  // rewritten many times a second whose loss costs nothing, such as a remembered width.
  void without_syncs() { durable_ = false; }
  // Only without syncs: publish swaps the temporary with the target (one atomic exchange of
  // names) and unlinks the old content from the temporary's name. ext4 pushes
  // a file renamed over another towards the disk at once and frees the replaced one's blocks with
  // a discard that the caller waits for; a swap does neither, at a fifth of the cost. In return a
  // crash of the machine in the half minute after may leave the target empty. Where there is no
  // target yet, or the filesystem cannot swap, publish renames as usual.
  void swap_in() { swap_ = true; }

 private:
  AtomicFile(int fd, std::filesystem::path target, std::filesystem::path temp);
  void discard();
  // The exchange of publish with swap_in: true when the new content stands at the target.
  bool swap_with_target();

  int fd_ = -1;
  bool owns_temp_ = true;  // the temporary is this value's to remove
  bool durable_ = true;    // finish and publish fsync
  bool swap_ = false;      // publish swaps names when it can
  std::filesystem::path target_;
  std::filesystem::path temp_;
};

struct AtomicWriteOptions {
  std::filesystem::perms mode = kFileMode;
  bool durable = true;  // false: without_syncs()
  // A target that is already a regular file holding exactly these bytes is left as it is (and
  // flushed to disk when durable): no temporary, no rename. For large files rewritten unchanged.
  bool skip_if_same = false;
  // With durable false: swap_in(). For a small file rewritten at pointer rate.
  bool swap_in = false;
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
std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::string_view text,
                                                  const AtomicWriteOptions& options);
std::expected<void, std::error_code> write_atomic(const std::filesystem::path& target,
                                                  const std::filesystem::path& temp,
                                                  std::span<const std::byte> bytes,
                                                  const AtomicWriteOptions& options);

}  // namespace plat::sys
