/*
 * Supplies the real clocks as callable values: wall time, and steady time paired with a sleep of
 * the calling thread.
 */
#include "plat/sys/clock.hpp"

#include <thread>

namespace plat::sys {

WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

MonotonicClock system_monotonic_clock() {
  return MonotonicClock([] { return std::chrono::steady_clock::now(); },
                        [](MonotonicClock::duration d) { std::this_thread::sleep_for(d); });
}

}  // namespace plat::sys
