// A tween: eased progress over time, as plain data the application keeps in its state and reads
// on every frame. Its value is from + (to − from) × progress; the caller computes it where it
// draws.
//
//   Tween menu{.start = clock.now(), .duration = 80ms, .easing = motion::ease_out_cubic,
//              .from = 0.f, .to = 1.f};
//   float opened = menu.from + (menu.to - menu.from) * menu.progress(clock);
#pragma once

#include <chrono>

#include "plat/sys/clock.hpp"
#include "vistral_theme/curvas.hpp"

namespace vistral_motion {

// Maps progress in [0, 1] to eased progress.
using Easing = float (*)(float);

struct Tween {
  plat::sys::MonotonicClock::time_point start;
  std::chrono::nanoseconds duration{};
  Easing easing = vistral_theme::motion::linear;
  float from = 0.f;
  float to = 0.f;

  // easing(min(elapsed / duration, 1)), both in seconds as 32-bit floats; elapsed counts from
  // `start` and is never negative. A zero or negative duration is exactly 1, without calling
  // the easing. Once the duration has passed it stays easing(1).
  float progress_at(plat::sys::MonotonicClock::time_point now) const;
  // At the clock's present instant.
  float progress(const plat::sys::MonotonicClock& clock) const { return progress_at(clock.now()); }

  bool operator==(const Tween&) const = default;
};

}  // namespace vistral_motion
