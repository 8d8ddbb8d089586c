#include "vistral_motion/tween.hpp"

#include <algorithm>

namespace vistral_motion {

namespace {

// Whole seconds plus nanoseconds / 1e9, each as a 32-bit float.
float seconds_f32(std::chrono::nanoseconds d) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = d - whole;
  return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

}  // namespace

float Tween::progress_at(plat::sys::MonotonicClock::time_point now) const {
  if (duration <= std::chrono::nanoseconds::zero()) return 1.f;
  // An instant before the start counts as the start, as the clock never goes back.
  const auto elapsed = std::max(std::chrono::nanoseconds(now - start), std::chrono::nanoseconds{});
  const float t = seconds_f32(elapsed) / seconds_f32(duration);
  return easing(std::min(t, 1.f));
}

}  // namespace vistral_motion
