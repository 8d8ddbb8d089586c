// Frame pacing: the instants at which a window may present again, one refresh apart.
//
//   plat::window::FramePacer pacer;
//   surface.present(...);
//   loop.hold_redraws_until(id, pacer.presented(loop.now(), refresh_period(window)));
#pragma once

#include <chrono>
#include <optional>

#include "plat/window/event_loop.hpp"
#include "plat/window/window.hpp"

namespace plat::window {

// The display's refresh period, 60 Hz when the window does not report a rate.
std::chrono::nanoseconds refresh_period(const Window& window);

class FramePacer {
 public:
  // A present happened at `now`: the instant before which the next one must not. A present
  // made within a period of the instant it was allowed keeps to that grid, so frames do not
  // drift by the time each one took; a later one starts a new grid.
  Instant presented(Instant now, std::chrono::nanoseconds period);
  // Forgets the grid (after an unpaced present or a pause).
  void reset() { next_.reset(); }

 private:
  std::optional<Instant> next_;
};

}  // namespace plat::window
