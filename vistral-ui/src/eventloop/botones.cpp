// Mouse buttons of the main window: presses, clicks, gestures, drags and text selection.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::handle_left_press(pw::ActiveLoop&) {}
void Runtime::handle_left_release(pw::ActiveLoop&) {}
void Runtime::handle_right_press(pw::ActiveLoop&) {}
void Runtime::handle_right_release(pw::ActiveLoop&) {}
void Runtime::handle_middle_press(pw::ActiveLoop&) {}
void Runtime::drag_step(pw::ActiveLoop&, double, double) {}
void Runtime::selection_drag_step(pw::ActiveLoop&) {}
void Runtime::cancel_drag(pw::ActiveLoop&) {}
std::optional<pw::Instant> Runtime::fire_due_gestures(pw::ActiveLoop&, pw::Instant) {
  return std::nullopt;
}

}  // namespace vistral_ui
