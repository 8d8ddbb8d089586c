// What start() leaves to the reader: a running child and the parent's ends of its pipes.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <expected>
#include <utility>

#include "plat/process.hpp"

namespace plat::process::detail {

// A descriptor closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// How the child is wired to korin.
enum class Wiring : bool {
  // Standard input from the null device, output and error to pipes, a process group of its own,
  // and a keeper between korin and the child: what run() reads and ends.
  Piped,
  // korin's own standard streams and process group: a program that runs on by itself (and may
  // read the terminal, which a background group could not).
  Inherited,
};

struct Started {
  // Inherited: the child. Piped: the run's keeper, a fork of korin that starts the child and is
  // the subreaper of everything the child starts, so that whatever leaves the child's process
  // group or session still ends with the run.
  pid_t pid = -1;
  Fd pidfd;  // readable once `pid` has exited
  Fd out;    // read ends, non-blocking; none when inherited
  Fd err;
  Fd keeper;  // piped: korin's end of the socket to the keeper
};

// Starts the child and returns once it has run the program or failed to.
std::expected<Started, StartError> start(const Command& command, Wiring wiring);

// The step that failed before the program ran, as the child (or its keeper) reports it through
// a close-on-exec pipe that a successful execve closes.
enum class Step : int { Directory = 1, Exec = 2, Start = 3 };
struct Report {
  Step step;
  int error;
};
void write_report(int fd, Step step, int error);

// Everything the child does between fork and execve, prepared beforehand: from here on only
// async-signal-safe calls are made.
struct Program {
  const char* path;
  char* const* argv;
  char* const* envp;
  const char* cwd;   // none: korin's own
  int null_in = -1;  // piped: the null device and the write ends of the two pipes
  int out = -1;
  int err = -1;
  int report = -1;
  bool die_with_parent = false;
};
[[noreturn]] void become_program(const Program& program, pid_t parent);

// The keeper of a piped run, in a fork of korin: starts the child, then ends the child's whole
// tree when the child exits or korin asks over `talk` (korin's end gone counts as asking when the
// child dies with korin), reports how the child ended over `talk` and exits.
[[noreturn]] void keep(const Program& program, int talk);

// Piped: asks the keeper to end the child and everything it started (it does so by itself once
// the child exits).
void end_run(Started& run);

// Piped: waits for the keeper, which has ended every descendant of the child, and returns how the
// child ended.
std::expected<ExitStatus, std::error_code> finish_run(Started& run);

// Waits for the child to end and reaps it.
std::expected<ExitStatus, std::error_code> reap(pid_t pid);

// Hands an unreaped child to the thread that reaps released children.
void reap_when_done(pid_t pid, Fd pidfd);

}  // namespace plat::process::detail
