#include "plat/sys/diag.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(texts.size(), 800u);
  for (const auto& t : texts)
    EXPECT_EQ(t, "line from a thread");
}

}  // namespace
