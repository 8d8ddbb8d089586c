// The wall and monotonic clocks as values that tests replace.
#pragma once

#include <chrono>
#include <functional>

namespace plat::sys {

using WallClock = std::function<std::chrono::system_clock::time_point()>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// The machine's own.
WallClock system_wall_clock();
MonotonicClock system_monotonic_clock();

}  // namespace plat::sys
