// Drag and drop of the main window: start, step, drop and end.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::start_drag(pw::ActiveLoop&, DragHandlerKind, std::optional<std::uint64_t>,
                         std::shared_ptr<const vistral_compositor::CargaArrastre>) {}
void Runtime::drag_step(pw::ActiveLoop&, double, double) {}
void Runtime::release_drag_cursor(pw::ActiveLoop&) {}
void Runtime::end_drag(pw::ActiveLoop&) {}
void Runtime::cancel_drag(pw::ActiveLoop&) {}

}  // namespace vistral_ui
