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
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Started {
  pid_t pid = -1;  // also the child's process group
  Fd pidfd;        // readable once the child has exited
  Fd out;          // read ends, non-blocking
  Fd err;
};

// Starts the child and returns once it has run the program or failed to.
std::expected<Started, StartError> start(const Command& command);

}  // namespace plat::process::detail
