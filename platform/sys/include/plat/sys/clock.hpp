// The wall and monotonic clocks as values that tests replace.
//
//   auto clock = plat::sys::real_clock();          // what the program passes
//   plat::sys::ManualClock manual;                  // what a test passes: time moves when told
//   manual.advance(std::chrono::milliseconds(40));
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace plat::sys {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// The machine's own.
WallClock system_wall_clock();
MonotonicClock system_monotonic_clock();

// A monotonic clock that a thread can also wait on: code that paces itself (animation threads,
// timers) reads and sleeps through one, so tests run it on simulated time.
class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Returns once `d` has passed on this clock; a zero or negative `d` returns at once.
  virtual void sleep_for(duration d) = 0;
};

// The machine's steady clock and the thread's own sleep. One shared instance without state.
std::shared_ptr<Clock> real_clock();

// Simulated time. It stands still until advanced, and sleeping advances it by the time slept at
// once, so a thread that sleeps in a loop runs through its whole schedule without waiting. Safe
// from any thread; every sleeper moves the same time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(time_point start = time_point{})
      : ticks_(start.time_since_epoch().count()) {}

  time_point now() const override { return time_point(duration(ticks_.load())); }
  void sleep_for(duration d) override { advance(d); }
  // Moves time forward by `d`; a negative `d` does nothing (a monotonic clock never goes back).
  void advance(duration d) {
    if (d > duration::zero()) ticks_.fetch_add(d.count());
  }

 private:
  std::atomic<duration::rep> ticks_;
};

}  // namespace plat::sys
