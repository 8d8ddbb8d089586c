/*
 * Starts children with spawn(), which captures nothing, and follows them through the handle it
 * returns until they are waited for or released. As no output comes back, inherited_output()
 * points the test's own descriptors 1 and 2 at a file for a while, and the other helpers read
 * state and process group from /proc. The handle's id turns to -1 after wait() or release(), so
 * tests that need the process afterwards copy the id first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "plat/process.hpp"
#include "plat/sys/read_file.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using plat::process::Child;
using plat::process::Command;
using plat::process::ExitStatus;
using plat::process::StartError;
using plat::sys::Env;

const std::string kSpawned = KORIN_PROCESS_CHILD;

// What a spawned child wrote to korin's own standard output and error, which for the length of
// the call are a file.
template <class Body>
std::string inherited_output(const korin_test::TempDir& dir, Body body) {
  // Both descriptors share one open file and so one offset: output and errors land in the order
  // written, neither over the other.
  const auto file = dir / "stdout";
  const int saved_out = ::dup(1);
  const int saved_err = ::dup(2);
  // Close-on-exec covers only this descriptor; the copies made by dup2 do not inherit the flag, so
  // 1 and 2 stay open in the child.
  const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(to, 1);
  ::dup2(to, 2);
  ::close(to);
  // The body has to wait for the child itself, since the file is read right after and later output
  // would be missed.
  body();
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  return plat::sys::read_file(file).value_or("<unreadable>");
}

// The state letter of /proc/<pid>/stat, or none once the process is gone (reaped).
std::optional<char> state_of(pid_t pid) {
  const auto stat = plat::sys::read_file(fmt::format("/proc/{}/stat", pid));
  if (!stat) return std::nullopt;
  // The name in parentheses may contain ')', so the last one is taken; the state follows after a
  // space.
  const std::size_t paren = stat->rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat->size()) return std::nullopt;
  return (*stat)[paren + 2];
}

// The process group field of /proc/<pid>/stat.
pid_t group_of(pid_t pid) {
  // If the process is gone the text is empty and rfind gives npos; npos + 1 wraps to 0, so the
  // scan starts at the empty string's end and the result stays 0.
  const auto stat = plat::sys::read_file(fmt::format("/proc/{}/stat", pid)).value_or("");
  const std::size_t paren = stat.rfind(')');
  int ppid = 0;
  int pgrp = 0;
  char state = 0;
  // From "41 (hijo) S 12 30" this reads state S, parent 12 and group 30.
  std::sscanf(stat.c_str() + paren + 1, " %c %d %d", &state, &ppid, &pgrp);
  return pgrp;
}

// A loaded machine may still be running the child's start-up when we look: wait for the sleep.
bool asleep_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    // A process that is gone gives no letter, which never equals 'S', so the loop runs to its
    // limit and the answer is false.
    if (state_of(pid) == 'S') return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// A zombie still has its entry in /proc, so this turns true only once the child has been reaped,
// not merely when it has ended.
bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (!state_of(pid)) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(Spawn, TheChildSharesKorinsStreamsAndGetsTheEnvironmentHandedIn) {
  const korin_test::TempDir dir("korin-spawn");
  std::filesystem::copy_file(kSpawned, dir / "hijo");
  const Command command{
      .program = "hijo",
      .args = {"argv", "env:A", "env:B", "err:por stderr", "exit:3"},
      .env = Env::of({{"PATH", "/nowhere:" + dir.path().string()}, {"A", "1"}}),
      .extra_env = {{"B", "2"}},
  };
  // The outer optional stays empty if the start failed, which keeps that apart from an error of
  // wait().
  std::optional<std::expected<ExitStatus, std::error_code>> status;
  const std::string seen = inherited_output(dir, [&] {
    auto started = plat::process::spawn(command);
    if (started) status = started->wait();
  });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.code = 3}));
  // The child's first argument is the name as given, "hijo", not the path it was found at.
  EXPECT_EQ(seen,
            "[hijo]\n[argv]\n[env:A]\n[env:B]\n[err:por stderr]\n[exit:3]\n1\n2\npor stderr\n");
}

TEST(Spawn, TheChildStaysInKorinsProcessGroup) {
  auto started = plat::process::spawn({.program = kSpawned, .args = {"sleep:5000"}});
  ASSERT_TRUE(started);
  // The child sleeps only to be alive for this look; it is killed right after.
  EXPECT_EQ(group_of(started->id()), ::getpgrp());
  ::kill(started->id(), SIGKILL);
  EXPECT_EQ(started->wait(), (ExitStatus{.signal = SIGKILL}));
  EXPECT_EQ(started->id(), -1);
  // The first wait() reaped the child, so a second has nothing to wait for and gives an error.
  EXPECT_FALSE(started->wait());  // once only
}

TEST(Spawn, AStartFailureIsTheSystemsError) {
  const korin_test::TempDir dir("korin-spawn");
  const auto missing = plat::process::spawn(
      {.program = "no-existe", .env = Env::of({{"PATH", dir.path().string()}})});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, StartError::NotFound);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);

  // A path is not searched for, so the refusal comes from execve, which does not run directories.
  const auto folder = plat::process::spawn({.program = dir.path().string()});
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, std::errc::permission_denied);
}

TEST(Spawn, AReleasedChildRunsOnAndIsReapedWhenItEnds) {
  // Ends at once: gone (not a zombie) soon after.
  auto quick = plat::process::spawn({.program = kSpawned, .args = {"exit:0"}});
  ASSERT_TRUE(quick);
  const pid_t quick_pid = quick->id();
  quick->release();
  EXPECT_EQ(quick->id(), -1);
  EXPECT_TRUE(gone_within(quick_pid, 2s));

  // Still running: releasing neither stops nor waits for it.
  std::optional<pid_t> slow_pid;
  {
    // Dropping the handle at the end of the block must do the same as release().
    auto slow = plat::process::spawn({.program = kSpawned, .args = {"sleep:5000"}});
    ASSERT_TRUE(slow);
    slow_pid = slow->id();
  }  // dropped: released
  // Seen asleep after the handle is gone, the child was neither killed nor waited for.
  EXPECT_TRUE(asleep_within(*slow_pid, 2s));
  ::kill(*slow_pid, SIGKILL);
  EXPECT_TRUE(gone_within(*slow_pid, 2s));
}

TEST(Spawn, TheReaperTakesNoChildItWasNotGiven) {
  // A child of korin's own, started by other code, exits while released children are reaped.
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) ::_exit(7);
  // The other child is left unreaped through eight rounds. A reaper that waited for just any child
  // would take its status, and the waitpid below would fail.
  for (int i = 0; i < 8; ++i) {
    auto released = plat::process::spawn({.program = kSpawned, .args = {"exit:0"}});
    ASSERT_TRUE(released);
    const pid_t pid = released->id();
    released->release();
    EXPECT_TRUE(gone_within(pid, 2s));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
