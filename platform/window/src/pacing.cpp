/*
 * Derives a window's frame period and keeps present times on a steady grid.
 */
#include "plat/window/pacing.hpp"

#include <cmath>

namespace plat::window {

std::chrono::nanoseconds refresh_period(const Window& window) {
  constexpr double kDefaultHz = 60;
  double hz = window.refresh_rate().value_or(kDefaultHz);
  if (!std::isfinite(hz) || hz < 1 || hz > 1000) hz = kDefaultHz;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(1e9 / hz)));
}

Instant FramePacer::presented(Instant now, std::chrono::nanoseconds period) {
  // With a 16 ms period and next_ at 100, a present at 105 returns 116; one at 120 restarts the
  // grid and returns 136.
  const Instant base = next_ && *next_ <= now && now < *next_ + period ? *next_ : now;
  next_ = base + period;
  return *next_;
}

}  // namespace plat::window
