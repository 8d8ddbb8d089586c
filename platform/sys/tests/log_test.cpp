/*
 * Checks how logged events reach a capture object and where they go without one. Constructing a
 * CapturedEvents diverts events to it until it is destroyed, when the receiver active before takes
 * over again, so captures nest like scopes. The receiver is not per thread: events logged on other
 * threads arrive too.
 */
#include "plat/sys/log.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "plat/sys/diag.hpp"

namespace {

using plat::sys::CapturedEvents;
using plat::sys::Event;
using plat::sys::Level;

TEST(Log, CaptureSeesLevelTargetTextAndFieldsInOrder) {
  CapturedEvents captured;
  plat::sys::warn("loqen-localize", "override de 'es-PE' no parsea — se omite",
                  {{"errs", "[E0003]"}});
  plat::sys::log(Level::Error, "vesk-config", "read failed");
  EXPECT_EQ(captured.events(), (std::vector<Event>{
                                   {Level::Warn,
                                    "loqen-localize",
                                    "override de 'es-PE' no parsea — se omite",
                                    {{"errs", "[E0003]"}}},
                                   {Level::Error, "vesk-config", "read failed", {}},
                               }));
}

TEST(Log, DefaultSinkDiscardsEverythingAndWritesNoLine) {
  // Watches the line output as well, so a default that printed the event instead of dropping it
  // would show.
  plat::sys::CapturedLines lines;
  { CapturedEvents inner; }  // the default is back
  plat::sys::warn("loqen-localize", "nadie escucha");
  EXPECT_TRUE(lines.lines().empty());
  // A capture started afterwards does not see the discarded event.
  CapturedEvents later;
  EXPECT_TRUE(later.events().empty());
}

TEST(Log, NestedCapturesRestoreTheOuterOne) {
  CapturedEvents outer;
  {
    CapturedEvents inner;
    plat::sys::warn("t", "inner");
    ASSERT_EQ(inner.events().size(), 1u);
  }
  plat::sys::warn("t", "outer");
  // The count is one because the event logged in the inner scope went to the inner capture alone.
  ASSERT_EQ(outer.events().size(), 1u);
  EXPECT_EQ(outer.events()[0].text, "outer");
}

TEST(Log, EventsFromManyThreadsAllArrive) {
  CapturedEvents captured;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i)
        plat::sys::warn("t", "from a thread", {{"i", std::to_string(i)}});
    });
  }
  // Joining first makes the count final: 4 threads times 100 events gives 400.
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(captured.events().size(), 400u);
}

}  // namespace
