// The wall clock as a value handed to the code that reads it, so tests can fix the time.
#pragma once

#include <chrono>
#include <functional>

namespace plat::sys {

// The time of day; the user or the network may set it back.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The system's clock.
inline WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace plat::sys
