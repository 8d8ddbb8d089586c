/*
 * Calls a function at a fixed period on a detached thread that owns both the function and its
 * clock, so the caller can return at once. Broken preconditions and a failed thread start end in
 * one diagnostic line and an abort.
 */
#include "vistral_motion/animate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "detener.hpp"
#include "plat/sys/diag.hpp"

namespace vistral_motion {

void detail::detener(std::string_view what) {
  plat::sys::write_line(plat::sys::Stream::Err, "vistral-motion: " + std::string(what));
  std::abort();
}

void animate_frames(std::chrono::nanoseconds duration, std::move_only_function<void()> frame,
                    plat::sys::MonotonicClock clock) {
  using std::chrono::nanoseconds;
  duration = std::max(duration, nanoseconds::zero());
  // Subtracting from the maximum keeps the check itself from overflowing.
  if (duration > nanoseconds::max() - kExtraTime)
    detail::detener(fmt::format("animate: la duración de {} ns desborda al sumarle {} ms",
                                duration.count(), kExtraTime.count()));
  const nanoseconds total = duration + kExtraTime;
  try {
    std::thread([total, frame = std::move(frame), clock = std::move(clock)]() mutable {
      const auto start = clock.now();
      // The bound is inclusive: 80 ms gives a total of 112 ms, so a frame still goes out at
      // exactly 112.
      while (clock.now() - start <= total) {
        frame();
        clock.sleep_for(kFramePeriod);
      }
      // The handle's copy goes with `frame`, when this thread ends.
    }).detach();
  } catch (const std::system_error& e) {
    detail::detener(fmt::format("animate: no se pudo crear el hilo: {}", e.what()));
  }
}

}  // namespace vistral_motion
