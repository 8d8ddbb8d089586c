#include "vistral_motion/animate.hpp"

#include <gtest/gtest.h>

#include <future>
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
  std::shared_ptr<void> token;

  void dispatch(int message) const {
    std::lock_guard lock(log->mutex);
    log->entries.push_back({message, clock.now() - start, std::this_thread::get_id()});
  }
};

// A handle that drops every message, as a detached handle does.
struct DroppingHandle {
  std::shared_ptr<void> token;
  void dispatch(int) const {}
};

// A handle carries the token; the animation thread drops the last copy when it ends, and the
// token's deleter then fulfils the future, so a test that waited sees all the thread did.
struct EndOfThread {
  std::shared_ptr<void> token;
  std::future<void> ended;
};
EndOfThread end_of_thread() {
  auto promise = std::make_shared<std::promise<void>>();
  std::future<void> ended = promise->get_future();
  std::shared_ptr<void> token(new char(0), [promise](char* c) {
    delete c;
    promise->set_value();
  });
  return {std::move(token), std::move(ended)};
}

void wait_for_the_thread(const std::future<void>& ended) {
  ASSERT_EQ(ended.wait_for(10s), std::future_status::ready) << "the animation thread never ended";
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
    EndOfThread end = end_of_thread();
    int next = 0;
    animate(
        RecordingHandle{log, clock, clock.now(), std::move(end.token)}, c.duration,
        [&next] { return next++; }, clock.clock());
    wait_for_the_thread(end.ended);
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
  EndOfThread end = end_of_thread();
  int made = 0;
  animate(
      DroppingHandle{std::move(end.token)}, 80ms, [&made] { return ++made; }, clock.clock());
  wait_for_the_thread(end.ended);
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
