// Rebuilding the GPU stack after a lost device.
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::rebuild_gpu_after_device_loss(pw::ActiveLoop&) {}
std::optional<pw::Instant> Runtime::rebuild_deadline(pw::ActiveLoop&, pw::Instant) {
  return std::nullopt;
}

}  // namespace vistral_ui
