// Mouse buttons of the main window: presses, clicks and gestures.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::handle_left_press(pw::ActiveLoop&) {}
void Runtime::handle_left_release(pw::ActiveLoop&) {}
void Runtime::handle_right_press(pw::ActiveLoop&) {}
void Runtime::handle_right_release(pw::ActiveLoop&) {}
void Runtime::handle_middle_press(pw::ActiveLoop&) {}
std::optional<pw::Instant> Runtime::fire_due_gestures(pw::ActiveLoop&, pw::Instant) {
  return std::nullopt;
}

}  // namespace vistral_ui
