// The accessibility tree of the main window and the actions assistive clients request.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::push_a11y_tree(pw::ActiveLoop&) {}
void Runtime::handle_accessibility(pw::ActiveLoop&, EventoAccesibilidad) {}

}  // namespace vistral_ui
