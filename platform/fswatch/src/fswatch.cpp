/*
 * Watches one directory from a thread of its own and reports changes through a handler.
 * DirWatcher::start opens the descriptors, picks the backend and launches the thread, which runs
 * one of two loops: read_inotify decodes kernel records, and poll_entries compares successive
 * looks at the directory. Both loops also wait on wake_fd, which ~Impl writes to end them before
 * it joins the thread and closes the descriptors. Once the thread runs, `before` belongs to it
 * alone.
 */
#include "plat/fswatch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

namespace plat::fswatch {

namespace fs = std::filesystem;

namespace {

std::error_code errno_code() {
  return {errno, std::generic_category()};
}

// IN_ONLYDIR is no event: it makes adding the watch fail when the path is not a directory, as the
// poller's own check does.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_OPEN | IN_ACCESS | IN_CLOSE | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR;

// Tests bits rather than equality, because the kernel may add flags such as IN_ISDIR. The first
// match wins.
EventKind kind_of(std::uint32_t mask) {
  if (mask & IN_CREATE) return EventKind::Create;
  if (mask & IN_DELETE) return EventKind::Remove;
  if (mask & (IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO)) return EventKind::Modify;
  if (mask & (IN_OPEN | IN_ACCESS | IN_CLOSE)) return EventKind::Access;
  return EventKind::Other;
}

// What the poller compares between two looks at an entry.
struct Stamp {
  std::int64_t mtime_ns = 0;
  std::int64_t size = 0;
  ino_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

// The directory's entries; a directory that cannot be listed has none, so its entries read as
// removed.
std::map<std::string, Stamp> look(const fs::path& dir) {
  // lstat looks at a symbolic link itself, not at its target. An entry that vanishes between the
  // listing and lstat is skipped and so counts as removed.
  std::map<std::string, Stamp> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    entries[it->path().filename()] = {
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        static_cast<std::int64_t>(st.st_size), st.st_ino};
  }
  return entries;
}

}  // namespace

struct DirWatcher::Impl {
  fs::path dir;
  Handler handler;
  Backend backend = Backend::Inotify;
  std::chrono::milliseconds interval{};
  int inotify_fd = -1;
  int wake_fd = -1;  // written once to stop the reader
  std::thread reader;

  // The order matters: the thread must have ended before its descriptors are closed. After a
  // failed start there is no thread to join, and only the descriptors that were opened are closed.
  // The handler must not drop its own watcher, since a thread cannot join itself.
  ~Impl() {
    if (reader.joinable()) {
      const std::uint64_t one = 1;
      // An eventfd write of 1 cannot block or fall short.
      (void)!::write(wake_fd, &one, sizeof one);
      reader.join();
    }
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }

  void emit(EventKind kind, fs::path path) { handler(Event{kind, {std::move(path)}}); }

  void read_inotify() {
    pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        handler(std::unexpected(Error{errno_code(), "poll failed"}));
        return;
      }
      // Checked before inotify is read, so a stop takes effect even when more events are waiting.
      if (fds[1].revents) return;
      const ssize_t n = ::read(inotify_fd, buffer, sizeof buffer);
      if (n < 0) {
        // The descriptor is non-blocking, so a read that finds nothing goes back to poll instead
        // of hanging where wake_fd could not end it.
        if (errno == EINTR || errno == EAGAIN) continue;
        handler(std::unexpected(Error{errno_code(), "inotify read failed"}));
        return;
      }
      // One read can return several records of different lengths. Each is a header followed by
      // `len` bytes of name: with a 16-byte header and len 16, `at` moves on by 32.
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        // Moved on before the overflow check, whose `continue` would otherwise meet the same
        // record again without end.
        at += static_cast<ssize_t>(sizeof event + event.len);
        if (event.mask & IN_Q_OVERFLOW) {
          handler(std::unexpected(Error{std::make_error_code(std::errc::no_buffer_space),
                                        "inotify event queue overflowed"}));
          continue;
        }
        // The name is padded with NULs up to `len`.
        emit(kind_of(event.mask),
             event.len ? dir / std::string(name, ::strnlen(name, event.len)) : dir);
      }
    }
  }

  std::map<std::string, Stamp> before;  // the poller's last look

  void poll_entries() {
    pollfd wake = {wake_fd, POLLIN, 0};
    for (;;) {
      // The wait doubles as the stop signal: 0 means the interval has passed, above 0 that wake_fd
      // was written. An interrupted wait only brings the next look forward.
      const int r = ::poll(&wake, 1, static_cast<int>(interval.count()));
      if (r > 0) return;
      if (r < 0 && errno != EINTR) {
        handler(std::unexpected(Error{errno_code(), "poll failed"}));
        return;
      }
      auto now = look(dir);
      // New and changed entries are reported first, then removed ones. A rename to a new name
      // therefore shows as Create and then Remove, while a rename over an existing entry shows as
      // Modify through its new inode. Several changes within one interval count as one.
      for (const auto& [name, stamp] : now) {
        const auto it = before.find(name);
        if (it == before.end()) {
          emit(EventKind::Create, dir / name);
        } else if (!(it->second == stamp)) {
          emit(EventKind::Modify, dir / name);
        }
      }
      for (const auto& [name, stamp] : before)
        if (!now.contains(name)) emit(EventKind::Remove, dir / name);
      before = std::move(now);
    }
  }
};

DirWatcher::DirWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DirWatcher::DirWatcher(DirWatcher&&) noexcept = default;
// Assigning over a running watcher destroys its Impl, which stops and joins that watcher's thread
// before its handler goes.
DirWatcher& DirWatcher::operator=(DirWatcher&&) noexcept = default;
DirWatcher::~DirWatcher() = default;

Backend DirWatcher::backend() const {
  // Needs a watcher that has not been moved from, since moving leaves impl_ null.
  return impl_->backend;
}

std::expected<DirWatcher, std::error_code> DirWatcher::start(const fs::path& dir, Handler handler,
                                                             Options options) {
  auto impl = std::make_unique<Impl>();
  impl->dir = dir;
  impl->handler = std::move(handler);
  // poll takes a timeout of 0 as no wait at all and a negative one as no limit, so an option below
  // 1 ms is raised to 1.
  impl->interval = std::max(options.poll_interval, std::chrono::milliseconds(1));
  impl->wake_fd = ::eventfd(0, EFD_CLOEXEC);
  if (impl->wake_fd < 0) return std::unexpected(errno_code());

  bool poll = options.force_poll;
  if (!poll) {
    impl->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // EMFILE: the per-user instance limit; ENOSPC below: the watch limit. Both leave polling.
    if (impl->inotify_fd < 0) {
      if (errno != EMFILE) return std::unexpected(errno_code());
      poll = true;
    } else if (::inotify_add_watch(impl->inotify_fd, dir.c_str(), kWatchMask) < 0) {
      // errno is read before close, which could change it.
      if (errno != ENOSPC) return std::unexpected(errno_code());
      ::close(std::exchange(impl->inotify_fd, -1));
      poll = true;
    }
  }
  if (poll) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
      return std::unexpected(ec ? ec : std::make_error_code(std::errc::not_a_directory));
    impl->backend = Backend::Poll;
    impl->before = look(dir);  // before start returns, so no change after it is missed
  }

  try {
    // The thread keeps the address of the Impl, not of the DirWatcher. The Impl stays in place on
    // the heap when the watcher is moved, so the pointer holds until ~Impl has joined the thread.
    Impl* self = impl.get();
    impl->reader = std::thread([self] {
      if (self->backend == Backend::Poll) {
        self->poll_entries();
      } else {
        self->read_inotify();
      }
    });
  } catch (const std::system_error& e) {
    return std::unexpected(e.code());
  }
  return DirWatcher(std::move(impl));
}

}  // namespace plat::fswatch
