// plat::fswatch — change notification for the entries of one directory (not recursive).
//
// inotify serves; where it cannot be set up (the per-user instance or watch limit is reached) a
// poller compares each entry's modification time, size and inode at every interval. Each
// DirWatcher has its own inotify instance (one instance would give two watches of a directory
// the same descriptor) and its own reader thread, which runs the handler and is stopped and
// joined when the watcher is dropped.
//
//   auto w = plat::fswatch::DirWatcher::start("/home/ana/.config/vesk", [](const Result& r) {
//     if (r && r->kind == EventKind::Modify) ...;  // r->paths: the directory joined with names
//   });
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace plat::fswatch {

enum class EventKind : std::uint8_t {
  Create,  // IN_CREATE; a new entry when polling
  Modify,  // data, metadata or name: IN_MODIFY, IN_ATTRIB, IN_MOVED_FROM, IN_MOVED_TO
  Remove,  // IN_DELETE
  Access,  // opens, reads and closes
  Other,   // the directory itself removed or moved, the watch gone
};

struct Event {
  EventKind kind = EventKind::Other;
  std::vector<std::filesystem::path> paths;
  bool operator==(const Event&) const = default;
};

// An event, or an error the watcher met after it started (an overflowed event queue).
struct Error {
  std::error_code code;
  std::string text;
};
using Result = std::expected<Event, Error>;
using Handler = std::function<void(const Result&)>;

enum class Backend : std::uint8_t { Inotify, Poll };

struct Options {
  std::chrono::milliseconds poll_interval{30'000};  // when polling
  bool force_poll = false;                          // poll even where inotify works
};

class DirWatcher {
 public:
  // Watches `dir`, which must exist. Fails with the system's error.
  static std::expected<DirWatcher, std::error_code> start(const std::filesystem::path& dir,
                                                          Handler handler, Options options = {});

  DirWatcher(DirWatcher&&) noexcept;
  DirWatcher& operator=(DirWatcher&&) noexcept;
  ~DirWatcher();  // stops and joins the reader thread; the handler is destroyed with it

  Backend backend() const;

  struct Impl;

 private:
  explicit DirWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::fswatch
