#include "plat/sys/clock.hpp"

namespace plat::sys {

WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

MonotonicClock system_monotonic_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace plat::sys
