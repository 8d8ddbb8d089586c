#include "vistral_motion/animate.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace vistral_motion {
namespace {

using namespace std::chrono_literals;
using plat::sys::ManualClock;
using TimePoint = plat::sys::MonotonicClock::time_point;

// What a handle saw: each message with the clock's time and the thread that sent it.
struct Log {
  struct Entry {
    int message;
    std::chrono::nanoseconds at;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
};

// A handle that calls back on the sending thread, as the runtime's callback kind does.
struct RecordingHandle {
  std::shared_ptr<Log> log;
  ManualClock clock;
  TimePoint start;

  void dispatch(int message) const {
    std::lock_guard lock(log->mutex);
    log->entries.push_back({message, clock.now() - start, std::this_thread::get_id()});
  }
};

// A handle that drops every message, as a detached handle does.
struct DroppingHandle {
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  void dispatch(int) const {}
};

// The animation thread holds a copy of `shared` until it ends.
template <class T>
void wait_for_the_thread(const std::shared_ptr<T>& shared) {
  for (int i = 0; i < 10000 && shared.use_count() > 1; ++i)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(shared.use_count(), 1) << "the animation thread never ended";
}

TEST(Animate, SendsAFrameEverySixteenMillisecondsUntilThirtyTwoPastTheDuration) {
  struct Case {
    std::chrono::nanoseconds duration;
    std::vector<std::chrono::milliseconds> sent_at;
  };
  const Case cases[] = {
      {80ms, {0ms, 16ms, 32ms, 48ms, 64ms, 80ms, 96ms, 112ms}},
      {0ms, {0ms, 16ms, 32ms}},
      {-5s, {0ms, 16ms, 32ms}},  // a negative duration counts as zero
      {10ms, {0ms, 16ms, 32ms}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration.count());
    auto log = std::make_shared<Log>();
    const ManualClock clock(TimePoint(1h));
    int next = 0;
    animate(
        RecordingHandle{log, clock, clock.now()}, c.duration, [&next] { return next++; },
        clock.clock());
    wait_for_the_thread(log);
    std::vector<std::chrono::milliseconds> sent_at;
    for (std::size_t i = 0; i < log->entries.size(); ++i) {
      const Log::Entry& e = log->entries[i];
      sent_at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(e.at));
      EXPECT_EQ(e.message, static_cast<int>(i));
      EXPECT_NE(e.thread, std::this_thread::get_id()) << "sent from the animation thread";
    }
    EXPECT_EQ(sent_at, c.sent_at);
  }
}

TEST(Animate, RunsItsFullTimeWhenTheHandleDropsEverything) {
  const ManualClock clock(TimePoint(1h));
  DroppingHandle handle;
  int made = 0;
  animate(
      handle, 80ms, [&made] { return ++made; }, clock.clock());
  wait_for_the_thread(handle.alive);
  EXPECT_EQ(made, 8);
  EXPECT_EQ(clock.now(), TimePoint(1h + 128ms)) << "slept after each of the 8 frames";
}

TEST(AnimateDeathTest, ADurationThatOverflowsWithTheExtraTimeStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (std::chrono::nanoseconds duration :
       {std::chrono::nanoseconds::max(), std::chrono::nanoseconds::max() - 31ms}) {
    EXPECT_DEATH(animate(
                     DroppingHandle{}, duration, [] { return 0; }, ManualClock().clock()),
                 "vistral-motion: animate: la duración de [0-9]+ ns desborda");
  }
}

}  // namespace
}  // namespace vistral_motion
