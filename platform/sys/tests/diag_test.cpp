/*
 * Checks line output to the two standard streams through a replaceable sink. Captures record lines
 * in order and nest, writes from several threads stay whole, and the writer learns whether its
 * line was written, failed or met a closed stream. The closed case runs in a forked child, so the
 * test process keeps its own standard error.
 */
#include "plat/sys/diag.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using plat::sys::CapturedLines;
using plat::sys::Stream;
using plat::sys::write_line;

TEST(Diag, CaptureSeesLinesInOrderWithTheirStream) {
  CapturedLines captured;
  write_line(Stream::Err, "korin-playback · uno");
  write_line(Stream::Out, "dos");
  EXPECT_EQ(captured.lines(), (std::vector<CapturedLines::Line>{
                                  {Stream::Err, "korin-playback · uno"}, {Stream::Out, "dos"}}));
}

TEST(Diag, NestedCapturesRestoreTheOuterOne) {
  CapturedLines outer;
  {
    CapturedLines inner;
    write_line(Stream::Err, "inner");
    // The outer capture's check below lists only "outer", so this line must not reach it as well.
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
  }
  write_line(Stream::Err, "outer");
  EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(Diag, LinesFromManyThreadsAreNeverTorn) {
  CapturedLines captured;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i)
        write_line(Stream::Err, "line from a thread");
    });
  }
  for (auto& th : threads)
    th.join();
  const auto texts = captured.texts();
  // 4 threads × 200 lines: none lost, none doubled.
  EXPECT_EQ(texts.size(), 800u);
  for (const auto& t : texts)
    EXPECT_EQ(t, "line from a thread");
}

}  // namespace

namespace {

// In a child whose standard error is a pipe nobody reads (SIGPIPE ignored), the default sink
// reports the stream closed, and keeps doing so. Exit code 0 when it did.
int child_with_closed_stderr() {
  int fds[2];
  if (::pipe(fds) != 0) return 10;
  ::close(fds[0]);
  // Puts the pipe's write end in place of standard error; with the read end closed, writes to it
  // fail with EPIPE.
  if (::dup2(fds[1], 2) < 0) return 11;
  // By default SIGPIPE would kill the child before write_line could return a status.
  std::signal(SIGPIPE, SIG_IGN);
  // Exit codes 12 to 14 tell which of the three attempts went wrong.
  for (int i = 0; i < 3; ++i)
    if (write_line(Stream::Err, "nadie lee") != plat::sys::WriteStatus::Closed) return 12 + i;
  // Standard output must still work: one closed stream does not mark the other.
  return write_line(Stream::Out, "") == plat::sys::WriteStatus::Written ? 0 : 20;
}

TEST(Diag, AStandardErrorNobodyReadsReportsClosed) {
  // Empties the stdio buffers before the fork, so the child holds no copy of pending output.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // _Exit skips exit handlers and stdio flushing, which belong to the parent's test run.
  if (pid == 0) std::_Exit(child_with_closed_stderr());
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Diag, ASinkTellsHowItsLineFared) {
  auto previous = plat::sys::set_line_sink(
      [](Stream, std::string_view) { return plat::sys::WriteStatus::Failed; });
  EXPECT_EQ(write_line(Stream::Err, "x"), plat::sys::WriteStatus::Failed);
  // The sink is process-wide; left in place it would fail the lines of later tests.
  plat::sys::set_line_sink(std::move(previous));
}

}  // namespace
