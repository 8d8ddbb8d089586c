#include "plat/sys/clock.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::sys::Clock;
using plat::sys::ManualClock;

TEST(ManualClock, StandsStillUntilAdvancedOrSleptAndNeverGoesBack) {
  ManualClock clock(Clock::time_point(5s));
  EXPECT_EQ(clock.now(), Clock::time_point(5s));
  EXPECT_EQ(clock.now(), Clock::time_point(5s));
  clock.advance(40ms);
  EXPECT_EQ(clock.now(), Clock::time_point(5s + 40ms));
  clock.sleep_for(16ms);
  EXPECT_EQ(clock.now(), Clock::time_point(5s + 56ms));
  clock.advance(-1s);
  clock.sleep_for(-1s);
  clock.sleep_for(0ms);
  EXPECT_EQ(clock.now(), Clock::time_point(5s + 56ms));
}

TEST(ManualClock, SleepersOnSeveralThreadsAllMoveTheSameTime) {
  ManualClock clock;
  std::vector<std::thread> sleepers;
  for (int t = 0; t < 4; ++t)
    sleepers.emplace_back([&clock] {
      for (int i = 0; i < 1000; ++i)
        clock.sleep_for(1ms);
    });
  for (std::thread& t : sleepers)
    t.join();
  EXPECT_EQ(clock.now(), Clock::time_point(4s));
}

TEST(RealClock, IsOneSharedInstanceAndSleepsAtLeastTheTimeAsked) {
  const auto clock = plat::sys::real_clock();
  EXPECT_EQ(clock, plat::sys::real_clock());
  const auto before = clock->now();
  clock->sleep_for(2ms);
  EXPECT_GE(clock->now() - before, 2ms);
}

}  // namespace
