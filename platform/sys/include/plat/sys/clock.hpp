// The wall and monotonic clocks as values that tests replace.
//
//   auto clock = plat::sys::system_monotonic_clock();  // what the program passes
//   plat::sys::ManualClock manual;                      // a test's: time moves only when told
//   auto simulated = manual.clock();                    // ...and what the test passes
//   manual.advance(std::chrono::milliseconds(40));
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace plat::sys {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The monotonic clock: reads the time, and lets code that paces itself (animation threads,
// timers) wait on that same time, so a test runs it on simulated time. A copyable value: copies
// read and sleep on the same clock. Reading is `now()`, or calling it as a function.
class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;
  using Reader = std::function<time_point()>;
  using Sleeper = std::function<void(duration)>;

  // `sleep(d)` returns once `d` has passed as `now` counts it; it is only called with d > 0.
  MonotonicClock(Reader now, Sleeper sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

  time_point now() const { return now_(); }
  time_point operator()() const { return now_(); }
  // Returns once `d` has passed on this clock; a zero or negative `d` returns at once.
  void sleep_for(duration d) const {
    if (d > duration::zero()) sleep_(d);
  }

 private:
  Reader now_;
  Sleeper sleep_;
};

// The machine's own: the system clock; the steady clock with the thread's own sleep.
WallClock system_wall_clock();
MonotonicClock system_monotonic_clock();

// Simulated monotonic time. It stands still until advanced, and sleeping on its clock advances it
// by the time slept at once, so a thread that sleeps in a loop runs through its whole schedule
// without waiting. Copies, and the clocks made from it, share the one time, which lives as long
// as any of them; safe from any thread, and every sleeper moves the same time.
class ManualClock {
 public:
  using time_point = MonotonicClock::time_point;
  using duration = MonotonicClock::duration;

  explicit ManualClock(time_point start = time_point{})
      : ticks_(std::make_shared<std::atomic<duration::rep>>(start.time_since_epoch().count())) {}

  time_point now() const { return time_point(duration(ticks_->load())); }
  // Moves time forward by `d`; a negative `d` does nothing (a monotonic clock never goes back).
  void advance(duration d) const {
    if (d > duration::zero()) ticks_->fetch_add(d.count());
  }
  // The clock to hand to the code under test.
  MonotonicClock clock() const {
    return MonotonicClock([t = *this] { return t.now(); },
                          [t = *this](duration d) { t.advance(d); });
  }

 private:
  std::shared_ptr<std::atomic<duration::rep>> ticks_;
};

}  // namespace plat::sys
