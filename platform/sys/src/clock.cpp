#include "plat/sys/clock.hpp"

#include <thread>

namespace plat::sys {

WallClock system_wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

MonotonicClock system_monotonic_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

namespace {

class RealClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void sleep_for(duration d) override {
    if (d > duration::zero()) std::this_thread::sleep_for(d);
  }
};

}  // namespace

std::shared_ptr<Clock> real_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
  return clock;
}

}  // namespace plat::sys
