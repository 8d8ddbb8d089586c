// The idle step: time-based input that has fallen due, and how the loop waits.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

void Runtime::about_to_wait(plat::window::ActiveLoop&) {}

}  // namespace vistral_ui
