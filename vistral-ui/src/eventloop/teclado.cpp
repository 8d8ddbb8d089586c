// Keyboard input of the main window.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

void Runtime::handle_keyboard_input(plat::window::ActiveLoop&, const plat::window::KeyInput&) {}

}  // namespace vistral_ui
