// Reading a running child: its two pipes, its keeper's pidfd (readable once the child has exited
// and the keeper has ended what it left behind) and an eventfd that a stop request writes are
// watched by one poll, so no read ever blocks and a deadline or a stop is noticed at once.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "started.hpp"

namespace plat::process {

namespace {

using detail::Fd;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;

// Milliseconds for poll until the deadline, rounded up so the wake-up is never early.
int poll_timeout(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Where the bytes of the two pipes go.
class Sink {
 public:
  explicit Sink(const RunOptions& options, Finished& finished)
      : on_line_(options.on_line), finished_(finished) {}

  // False once standard output, or the line being read, has gone past its limit: what lies
  // beyond is dropped.
  bool out(std::string_view bytes) {
    if (bytes.size() > kMaxOutput - total_) {
      bytes = bytes.substr(0, kMaxOutput - total_);
      too_large_ = true;
    }
    total_ += bytes.size();
    if (!on_line_) {
      finished_.out += bytes;
      return !too_large_;
    }
    // Only the new bytes are searched: a long line costs once, not once per chunk.
    std::size_t search = line_.size();
    line_ += bytes;
    std::size_t from = 0;
    for (std::size_t nl; (nl = line_.find('\n', search)) != std::string::npos;) {
      if (nl - from > kMaxLine) break;
      on_line_(std::string_view(line_).substr(from, nl - from));
      from = search = nl + 1;
    }
    line_.erase(0, from);
    if (line_.size() > kMaxLine) too_large_ = true;
    return !too_large_;
  }

  // The last line, when the output ended without a line feed.
  void out_ended() {
    if (on_line_ && !line_.empty()) on_line_(line_);
    line_.clear();
  }

  // Keeps at most twice the tail while reading, so trimming costs little per byte.
  void err(std::string_view bytes) {
    std::string& kept = finished_.err;
    kept += bytes;
    if (kept.size() > 2 * kErrorTail) kept.erase(0, kept.size() - kErrorTail);
  }

  void err_ended() {
    std::string& kept = finished_.err;
    if (kept.size() > kErrorTail) kept.erase(0, kept.size() - kErrorTail);
  }

 private:
  const std::function<void(std::string_view)>& on_line_;
  Finished& finished_;
  std::string line_;
  std::size_t total_ = 0;
  bool too_large_ = false;
};

// One read of what is there; false once the pipe has nothing more to give (end or error).
bool read_some(Fd& fd, std::string& buffer, std::size_t limit = kChunk) {
  buffer.resize(limit);
  ssize_t n;
  do {
    n = ::read(fd.get(), buffer.data(), limit);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    buffer.resize(static_cast<std::size_t>(n));
    return true;
  }
  buffer.clear();
  if (n < 0 && errno == EAGAIN) return true;
  fd.reset();
  return false;
}

// After the child has exited its output is all in the pipe: read exactly what is there, so a
// descendant that keeps writing cannot keep the reader going. False when `deliver` refused more.
template <class Deliver>
bool drain(Fd& fd, std::string& buffer, Deliver deliver) {
  if (!fd) return true;
  int pending = 0;
  if (::ioctl(fd.get(), FIONREAD, &pending) != 0) pending = 0;
  auto left = static_cast<std::size_t>(pending);
  while (left > 0 && read_some(fd, buffer, std::min(left, kChunk)) && !buffer.empty()) {
    left -= buffer.size();
    if (!deliver(buffer)) return false;
  }
  return true;
}

}  // namespace

namespace detail {

std::expected<ExitStatus, std::error_code> reap(pid_t pid) {
  siginfo_t info{};
  int rc;
  do {
    rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  if (info.si_code == CLD_EXITED) return ExitStatus{.code = info.si_status};
  return ExitStatus{.signal = info.si_status};
}

}  // namespace detail

std::expected<Finished, StartError> run(const Command& command, const RunOptions& options) {
  auto started = detail::start(command, detail::Wiring::Piped);
  if (!started) return std::unexpected(started.error());
  detail::Started& child = *started;

  Finished finished;
  Sink sink(options, finished);
  Fd stop_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  std::optional<std::stop_callback<std::function<void()>>> on_stop;
  if (stop_fd && options.stop.stop_possible()) {
    on_stop.emplace(options.stop, std::function<void()>([fd = stop_fd.get()] {
                      const std::uint64_t one = 1;
                      [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
                    }));
  }

  std::string buffer;
  std::optional<End> end;
  while (!end) {
    std::array<pollfd, 4> fds{{
        {child.out.get(), POLLIN, 0},
        {child.err.get(), POLLIN, 0},
        {child.pidfd.get(), POLLIN, 0},
        {stop_fd.get(), POLLIN, 0},
    }};
    const int n = ::poll(fds.data(), fds.size(), poll_timeout(options.deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Nothing sensible is left to wait on; the child is treated as gone.
      end = End::Exited;
      break;
    }
    const auto out = [&](std::string_view bytes) { return sink.out(bytes); };
    const auto err = [&](std::string_view bytes) {
      sink.err(bytes);
      return true;
    };
    if (fds[3].revents) {
      end = End::Stopped;
    } else if (fds[0].revents && read_some(child.out, buffer) && !out(buffer)) {
      end = End::OutputTooLarge;
    } else if (fds[2].revents) {
      if (fds[1].revents && read_some(child.err, buffer)) err(buffer);
      end = drain(child.out, buffer, out) ? End::Exited : End::OutputTooLarge;
      drain(child.err, buffer, err);
    } else {
      if (fds[1].revents && read_some(child.err, buffer)) err(buffer);
      // On every pass, not only when the pipes are quiet: a child that never stops writing
      // would otherwise keep the run going for ever.
      if (options.deadline && Clock::now() >= *options.deadline) end = End::DeadlineReached;
    }
  }
  on_stop.reset();

  // Ended early: the keeper ends the child and everything it started. Exited: the keeper has
  // already ended what the child left behind, and is on its way out.
  if (*end != End::Exited) detail::end_run(child);
  auto status = detail::finish_run(child);
  finished.end = *end;
  if (*end == End::Exited) {
    sink.out_ended();
    finished.status = std::move(status);
  }
  sink.err_ended();
  return finished;
}

}  // namespace plat::process
