// Selecting plain text with the mouse: start at a press, extension while dragging, end at the
// release.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::press_selection(pw::ActiveLoop&) {}
void Runtime::selection_drag_step(pw::ActiveLoop&) {}
void Runtime::end_selection(pw::ActiveLoop&) {}

}  // namespace vistral_ui
