// Children that run on: waited for by their owner, or released to one reaper thread that waits on
// each released child through its pidfd. Never waitpid(-1) nor an ignored SIGCHLD: those would
// take children that other code (run(), a library) is waiting for.
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "started.hpp"

namespace plat::process {

namespace {

class Reaper {
 public:
  // Never destroyed: its thread may be waiting in epoll_wait when the program exits.
  static Reaper& instance() {
    static Reaper* const reaper = new Reaper;
    return *reaper;
  }

  void add(pid_t pid, detail::Fd pidfd) {
    {
      const std::scoped_lock lock(mutex_);
      if (epoll_) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = pidfd.get();
        if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, pidfd.get(), &event) == 0) {
          children_.emplace(pidfd.get(), pid);
          pidfd.release();  // the map owns it now
          return;
        }
      }
    }
    // No epoll: a thread of its own for this one child.
    std::thread([pid, fd = std::move(pidfd)] { detail::reap(pid); }).detach();
  }

 private:
  Reaper() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_) std::thread([this] { loop(); }).detach();
  }

  void loop() {
    epoll_event events[16];
    while (true) {
      const int n = ::epoll_wait(epoll_.get(), events, 16, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        pid_t pid = -1;
        {
          const std::scoped_lock lock(mutex_);
          const auto it = children_.find(fd);
          if (it == children_.end()) continue;
          pid = it->second;
          children_.erase(it);
          ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
        }
        // Readable pidfd: the child has exited, so this does not block.
        detail::reap(pid);
        ::close(fd);
      }
    }
  }

  detail::Fd epoll_;
  std::mutex mutex_;
  std::map<int, pid_t> children_;  // pidfd → child
};

}  // namespace

namespace detail {

void reap_when_done(pid_t pid, Fd pidfd) {
  Reaper::instance().add(pid, std::move(pidfd));
}

}  // namespace detail

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::exchange(other.pidfd_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
  }
  return *this;
}

Child::~Child() {
  release();
}

std::expected<ExitStatus, std::error_code> Child::wait() {
  if (pid_ < 0) return std::unexpected(std::make_error_code(std::errc::no_child_process));
  auto status = detail::reap(std::exchange(pid_, -1));
  ::close(std::exchange(pidfd_, -1));
  return status;
}

void Child::release() {
  if (pid_ < 0) return;
  detail::reap_when_done(std::exchange(pid_, -1), detail::Fd(std::exchange(pidfd_, -1)));
}

std::expected<Child, StartError> spawn(const Command& command) {
  auto started = detail::start(command, detail::Wiring::Inherited);
  if (!started) return std::unexpected(started.error());
  return Child(started->pid, started->pidfd.release());
}

}  // namespace plat::process
