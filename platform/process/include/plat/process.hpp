// plat::process — child processes: run to completion with piped output, or started to run on.
//
// A program starts from an argument vector, never through a shell, so no argument is ever read
// as shell syntax.
//
// run(): standard input is the null device; standard output and error are pipes that run()
// reads while it waits. The child leads a process group of its own under a keeper, a small fork
// of korin that is the subreaper of everything the child starts, and nothing the child started
// outlives run(): whichever way the run ends, every descendant (one that left the group and the
// session with setsid included) is killed and reaped before run() returns. Standard output is
// bounded (kMaxOutput, kMaxLine) and the deadline holds however fast the child writes.
//
// spawn(): the child shares korin's standard streams and process group and runs on by itself.
// The caller may wait() for it, or release() it (dropping the Child does the same): a released
// child is reaped when it ends by a thread that waits on that child alone, so no zombie is left
// and no other code's children are taken.
//
//   const plat::process::Command command{
//       .program = "claude",  // searched on the PATH of `env`
//       .args = {"-p", prompt, "--output-format", "json"},
//       .env = env,
//       .extra_env = {{"NO_COLOR", "1"}},
//       .cwd = "/tmp",
//       .die_with_parent = true,
//   };
//   const auto run = plat::process::run(command, {.deadline = steady_clock::now() + 30s});
//   if (!run) return to_string(run.error());            // "No such file or directory"
//   if (run->end == plat::process::End::Exited && run->status && run->status->success())
//     use(run->out);
//
//   auto viewer = plat::process::spawn({.program = "xdg-open", .args = {url}, .env = env});
//   if (viewer) viewer->release();                        // runs on; reaped when it ends
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "plat/sys/env.hpp"

namespace plat::process {

// What to start.
struct Command {
  // A path when it holds a "/" (a relative one is taken from korin's working directory, not the
  // child's), else a name searched on the PATH of the child's environment. It is also argv[0].
  std::string program;
  std::vector<std::string> args;  // after argv[0], each passed as is
  // The child's environment and the PATH searched; it must be able to list its variables.
  plat::sys::Env env = plat::sys::Env::process();
  // Added to `env` in order; a pair replaces a variable of the same name.
  std::vector<std::pair<std::string, std::string>> extra_env;
  std::filesystem::path cwd;  // empty: korin's own working directory
  // The child gets SIGKILL when the thread that started it ends, korin's exit included.
  bool die_with_parent = false;
};

// Why a program did not start.
struct StartError {
  enum Kind : std::uint8_t {
    NotFound,  // no such program: not on the PATH, or nothing at the path
    Failed,    // anything else: not executable, a bad working directory, no resources, ...
  };
  Kind kind = Failed;
  std::error_code code;
  std::string what;  // the step that failed when it was not starting the program itself
};

// The system's text for the error, behind the failed step when there is one:
// "No such file or directory", "directorio de trabajo «/x»: No such file or directory".
std::string to_string(const StartError& error);

// How the child ended.
struct ExitStatus {
  std::optional<int> code;    // the exit code, when it exited
  std::optional<int> signal;  // the signal that ended it otherwise
  bool success() const { return code == 0; }
  bool operator==(const ExitStatus&) const = default;
};

struct RunOptions {
  // When to give up on the child; none waits as long as it runs.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  // A stop request ends the run at once.
  std::stop_token stop;
  // When set, receives standard output one line at a time, without its line feed (a last line
  // without one included), while the child runs; Finished::out then stays empty. A line longer
  // than kMaxLine ends the run (End::OutputTooLarge) instead of being handed over.
  std::function<void(std::string_view line)> on_line;
};

enum class End : std::uint8_t {
  Exited,           // the child exited and its output was read
  DeadlineReached,  // the deadline passed first
  Stopped,          // a stop was requested first
  OutputTooLarge,   // standard output, or one line of it, went past its limit first
};

// Standard error is kept to its last 64 KiB.
inline constexpr std::size_t kErrorTail = 64 * 1024;
// Standard output is read up to 64 MiB in all, kept whole or handed out by lines.
inline constexpr std::size_t kMaxOutput = 64 * 1024 * 1024;
// In line mode a line is waited for up to 8 MiB.
inline constexpr std::size_t kMaxLine = 8 * 1024 * 1024;

struct Finished {
  End end = End::Exited;
  // After End::Exited: how the child ended, or why that could not be learnt.
  std::expected<ExitStatus, std::error_code> status = std::unexpected(std::error_code());
  std::string out;  // standard output (at most kMaxOutput), unless RunOptions::on_line took it
  std::string err;  // the end of standard error, at most kErrorTail bytes
};

// The file a program name stands for: `name` itself when it holds a "/", else the first regular
// executable file `<dir>/name` for the directories of `path_list` (":"-separated; an empty entry
// is the working directory; "/bin:/usr/bin" when none is given). NotFound when nothing matches;
// Failed with permission_denied when only files that may not be executed match.
std::expected<std::filesystem::path, StartError> find_program(
    std::string_view name, std::optional<std::string_view> path_list);

// Starts the command and reads both pipes until the child has exited and its output is drained,
// the deadline passes, a stop is requested or standard output goes past its limit. Reading does
// not wait for the pipes to close: a descendant that keeps them open does not hold the run. Then
// the child and all its descendants are killed and reaped. Every descriptor korin holds stays
// out of the child, which gets only 0, 1 and 2. With die_with_parent, korin's death ends the
// whole tree too; without, the child runs on to its own end and its descendants end with it.
std::expected<Finished, StartError> run(const Command& command, const RunOptions& options = {});

// A child started by spawn(). Move-only; dropping it releases it.
class Child {
 public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // The process id; -1 once waited for or released.
  int id() const { return pid_; }

  // Blocks until the child ends and reaps it. Only once: afterwards the handle is empty.
  std::expected<ExitStatus, std::error_code> wait();

  // Lets the child run on without waiting or stopping it; it is reaped when it ends.
  void release();

 private:
  friend std::expected<Child, StartError> spawn(const Command& command);
  Child(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

  int pid_ = -1;
  int pidfd_ = -1;  // keeps the id from being reused while the child is unreaped
};

// Starts the command with korin's standard streams, the environment and working directory of
// `command`, and returns once the program runs (or the start failed). The child gets only
// descriptors 0, 1 and 2 of korin's.
std::expected<Child, StartError> spawn(const Command& command);

}  // namespace plat::process
