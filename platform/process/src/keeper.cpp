// The keeper of a piped run: a fork of korin that starts the child and becomes the subreaper
// (PR_SET_CHILD_SUBREAPER) of everything the child starts. A descendant that loses its parent,
// one that left the child's process group and session with setsid included, becomes the
// keeper's child rather than init's, so the keeper can end them all: when the child exits, or
// when run() asks (deadline, stop, too much output), it kills its children until it has none,
// reports how the child ended and exits.
//
// korin itself is no subreaper: what spawn() starts runs on by itself, and korin reaps only the
// children it started. The keeper runs in a fork of a threaded process and never calls execve, so
// it makes async-signal-safe calls only: no allocation, no locks, nothing buffered.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "started.hpp"

namespace plat::process::detail {

namespace {

// How the child ended, as the keeper tells korin.
struct Outcome {
  int how = 0;  // 1: exited with `value`; 2: killed by signal `value`; 0: not learnt
  int value = 0;
};

// "<prefix><n><suffix>" into `out` (at least 64 bytes), without allocating.
void path_of(char* out, const char* prefix, long n, const char* suffix) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (*prefix)
    *out++ = *prefix++;
  while (count > 0)
    *out++ = digits[--count];
  while (*suffix)
    *out++ = *suffix++;
  *out = '\0';
}

// Up to `size` - 1 bytes of a file, NUL-terminated; the count, or -1.
ssize_t read_small(const char* path, char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t got = 0;
  while (got + 1 < size) {
    const ssize_t n = ::read(fd, buffer + got, size - 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buffer[got] = '\0';
  return static_cast<ssize_t>(got);
}

// The number at `text`, skipping blanks before it; `text` moves past it. -1 when there is none.
long number_at(const char*& text) {
  while (*text == ' ' || *text == '\n')
    ++text;
  if (*text < '0' || *text > '9') return -1;
  long n = 0;
  while (*text >= '0' && *text <= '9')
    n = n * 10 + (*text++ - '0');
  return n;
}

// The keeper's children, at most `max`. It has one thread, whose "children" file lists them
// all; a kernel without that file is answered from every process's stat instead.
int children_of(pid_t self, pid_t* out, int max) {
  char path[64];
  path_of(path, "/proc/self/task/", self, "/children");
  char text[4096];
  int n = 0;
  if (read_small(path, text, sizeof text) >= 0) {
    for (const char* at = text; n < max;) {
      const long pid = number_at(at);
      if (pid <= 0) break;
      out[n++] = static_cast<pid_t>(pid);
    }
    return n;
  }
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  alignas(8) char entries[4096];
  for (ssize_t got; n < max && (got = ::getdents64(proc, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < got && n < max;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      const long pid = number_at(name);
      if (pid <= 0 || *name != '\0') continue;
      // "pid (name) S ppid ...": the name may hold anything, so the last ')' ends it.
      path_of(path, "/proc/", pid, "/stat");
      char stat[512];
      if (read_small(path, stat, sizeof stat) <= 0) continue;
      const char* close = nullptr;
      for (const char* c = stat; *c; ++c)
        if (*c == ')') close = c;
      if (!close || close[1] != ' ' || close[2] == '\0') continue;
      const char* ppid = close + 3;
      if (number_at(ppid) == self) out[n++] = static_cast<pid_t>(pid);
    }
  }
  ::close(proc);
  return n;
}

// Kills the keeper's children until none is left, reaping each; a child's own children come to
// the keeper as it dies, and are killed in the next round. Notes how `child` ended.
void end_descendants(pid_t self, pid_t child, Outcome& outcome) {
  for (;;) {
    pid_t kids[256];
    const int n = children_of(self, kids, 256);
    for (int i = 0; i < n; ++i)
      ::kill(kids[i], SIGKILL);
    int status = 0;
    const pid_t reaped = ::waitpid(-1, &status, __WALL | (n > 0 ? 0 : WNOHANG));
    if (reaped < 0) {
      if (errno == EINTR) continue;
      return;  // ECHILD: nothing is left
    }
    if (reaped == 0) {
      // A child the listing did not show yet.
      const timespec pause{0, 1'000'000};
      ::nanosleep(&pause, nullptr);
      continue;
    }
    if (reaped == child) {
      outcome = WIFEXITED(status) ? Outcome{1, WEXITSTATUS(status)}
                                  : Outcome{2, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    }
  }
}

// Until the child exits, or korin asks for the end; korin gone counts as asking when the child
// is to die with it, and otherwise leaves the child to run to its own end.
void wait_for_end(int talk, int child_fd, bool die_with_korin) {
  pollfd fds[2] = {{child_fd, POLLIN, 0}, {talk, POLLIN, 0}};
  nfds_t watched = 2;
  for (;;) {
    if (::poll(fds, watched, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (watched == 2 && fds[1].revents) {
      char byte = 0;
      const ssize_t got = ::read(talk, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got == 1 || die_with_korin) return;
      watched = 1;
    }
  }
}

// Closes every descriptor from 3 up but the two given.
void close_all_but(int a, int b) {
  const auto low = static_cast<unsigned>(std::min(a, b));
  const auto high = static_cast<unsigned>(std::max(a, b));
  if (low > 3) ::close_range(3, low - 1, 0);
  if (high > low + 1) ::close_range(low + 1, high - 1, 0);
  ::close_range(high + 1, ~0U, 0);
}

}  // namespace

void keep(const Program& program, int talk) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // A Ctrl-C meant for korin must not take the keeper away before it has ended the tree; korin
  // going away is heard on `talk` instead.
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  for (const int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
    ::sigaction(sig, &action, nullptr);
  action.sa_handler = SIG_DFL;  // an ignored SIGCHLD would reap children before waitpid
  ::sigaction(SIGCHLD, &action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  const pid_t self = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    write_report(program.report, Step::Start, errno);
    ::_exit(127);
  }
  if (child == 0) become_program(program, self);
  ::setpgid(child, child);  // from both sides, so the group exists whichever runs first
  const int child_fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (child_fd < 0) {
    write_report(program.report, Step::Start, errno);
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::_exit(127);
  }
  // Nothing of korin's stays open here: its pipes must not wait on the keeper.
  ::dup2(program.null_in, 0);
  ::dup2(program.null_in, 1);
  ::dup2(program.null_in, 2);
  close_all_but(talk, child_fd);

  wait_for_end(talk, child_fd, program.die_with_parent);
  // While the child is unreaped its id still names its group.
  ::kill(-child, SIGKILL);
  Outcome outcome;
  end_descendants(self, child, outcome);
  [[maybe_unused]] const ssize_t sent = ::send(talk, &outcome, sizeof outcome, MSG_NOSIGNAL);
  ::_exit(0);
}

void end_run(Started& run) {
  const char end = 'x';
  [[maybe_unused]] const ssize_t sent = ::send(run.keeper.get(), &end, 1, MSG_NOSIGNAL);
}

std::expected<ExitStatus, std::error_code> finish_run(Started& run) {
  auto keeper = reap(run.pid);
  if (!keeper) return std::unexpected(keeper.error());
  Outcome outcome;
  const ssize_t got = ::recv(run.keeper.get(), &outcome, sizeof outcome, MSG_DONTWAIT);
  if (got != static_cast<ssize_t>(sizeof outcome) || outcome.how == 0)
    return std::unexpected(std::make_error_code(std::errc::no_child_process));
  if (outcome.how == 1) return ExitStatus{.code = outcome.value};
  return ExitStatus{.signal = outcome.value};
}

}  // namespace plat::process::detail
