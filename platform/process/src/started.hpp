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
  // Standard input from the null device, output and error to pipes, a process group of its own:
  // what run() reads and kills.
  Piped,
  // korin's own standard streams and process group: a program that runs on by itself (and may
  // read the terminal, which a background group could not).
  Inherited,
};

struct Started {
  pid_t pid = -1;  // also the child's process group when piped
  Fd pidfd;        // readable once the child has exited
  Fd out;          // read ends, non-blocking; none when inherited
  Fd err;
};

// Starts the child and returns once it has run the program or failed to.
std::expected<Started, StartError> start(const Command& command, Wiring wiring);

// Waits for the child to end and reaps it.
std::expected<ExitStatus, std::error_code> reap(pid_t pid);

// Hands an unreaped child to the thread that reaps released children.
void reap_when_done(pid_t pid, Fd pidfd);

}  // namespace plat::process::detail
