/*
 * Checks the clock handle over two sources: a manual time that moves only when told, and the
 * system's monotonic clock. Sleeping on a manual clock advances its time, so code that waits can
 * be tested without real delay. Copies and handles share that time, also across threads.
 */
#include "plat/sys/clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::sys::ManualClock;
using plat::sys::MonotonicClock;
using TimePoint = MonotonicClock::time_point;

TEST(ManualClock, StandsStillUntilAdvancedOrSleptAndNeverGoesBack) {
  ManualClock manual(TimePoint(5s));
  const MonotonicClock clock = manual.clock();
  EXPECT_EQ(clock.now(), TimePoint(5s));
  EXPECT_EQ(clock(), TimePoint(5s));
  manual.advance(40ms);
  EXPECT_EQ(clock.now(), TimePoint(5s + 40ms));
  clock.sleep_for(16ms);
  EXPECT_EQ(manual.now(), TimePoint(5s + 56ms));
  // Negative and zero steps leave the time at 5.056 s, which keeps it monotonic.
  manual.advance(-1s);
  clock.sleep_for(-1s);
  clock.sleep_for(0ms);
  EXPECT_EQ(clock.now(), TimePoint(5s + 56ms));
}

TEST(ManualClock, CopiesAndTheirClocksShareOneTimeThatOutlivesTheOriginal) {
  std::optional<MonotonicClock> clock;
  ManualClock copy;
  {
    ManualClock manual(TimePoint(1s));
    // Assignment makes copy join manual's time, dropping its own.
    copy = manual;
    clock = manual.clock();
    manual.advance(1s);
  }
  copy.advance(1s);
  clock->sleep_for(1s);
  // 1 s at the start plus three steps of 1 s, two of them after the original is gone.
  EXPECT_EQ(copy.now(), TimePoint(4s));
  EXPECT_EQ(clock->now(), TimePoint(4s));
}

TEST(ManualClock, SleepersOnSeveralThreadsAllMoveTheSameTime) {
  ManualClock manual;
  std::vector<std::thread> sleepers;
  for (int t = 0; t < 4; ++t)
    sleepers.emplace_back([clock = manual.clock()] {
      for (int i = 0; i < 1000; ++i)
        clock.sleep_for(1ms);
    });
  for (std::thread& t : sleepers)
    t.join();
  // 4 threads × 1000 sleeps × 1 ms; a lost update would leave less than 4 s.
  EXPECT_EQ(manual.now(), TimePoint(4s));
}

TEST(SystemMonotonicClock, SleepsAtLeastTheTimeAsked) {
  const MonotonicClock clock = plat::sys::system_monotonic_clock();
  const auto before = clock.now();
  clock.sleep_for(2ms);
  // Only a lower bound, since the scheduler may wake the thread later.
  EXPECT_GE(clock.now() - before, 2ms);
  EXPECT_LE(before, clock());
}

}  // namespace
