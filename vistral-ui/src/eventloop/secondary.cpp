// Secondary windows.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

std::optional<std::size_t> Runtime::secondary_index(pw::WindowId) const {
  return std::nullopt;
}
void Runtime::handle_secondary_event(pw::ActiveLoop&, std::size_t, pw::WindowEvent) {}
void Runtime::open_window(pw::ActiveLoop&, UserEvent::OpenWindow) {}
void Runtime::close_window(pw::ActiveLoop&, std::uint64_t) {}

}  // namespace vistral_ui
