// Events of the main window, by kind.
#include <utility>
#include <variant>

#include "plat/window/events.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/teclado.hpp"

namespace vistral_ui {

namespace pw = plat::window;

void Runtime::handle_primary_window_event(pw::ActiveLoop& loop, pw::WindowEvent event) {
  if (!state_) return;
  const pw::WindowId window = state_->window->id();
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, pw::Resized>) {
          state_->surface.resize(e.pixel_size.width, e.pixel_size.height);
          loop.request_redraw(window);
        } else if constexpr (std::is_same_v<E, pw::CloseRequested>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, pw::DroppedFile>) {
          aplicar_file_drop(loop, std::move(e.path));
        } else if constexpr (std::is_same_v<E, pw::KeyboardInput>) {
          handle_keyboard_input(loop, e.key);
        } else if constexpr (std::is_same_v<E, pw::ModifiersChanged>) {
          state_->input.modifiers = modifiers_de(e.modifiers);
        } else if constexpr (std::is_same_v<E, pw::ScaleFactorChanged>) {
          loop.request_redraw(window);
        } else if constexpr (std::is_same_v<E, pw::RedrawRequested>) {
          // A failed rebuild leaves the flag set: the frame waits for the device to come back.
          if (state_->gpu_rebuild_pending) {
            rebuild_gpu_after_device_loss(loop);
            return;
          }
          const bool cache_fresca = redraw::handle_redraw(*state_, {loop, app_, o_.clock});
          if (!state_) return;
          if (cache_fresca) {
            push_a11y_tree(loop);
            if (auto w = std::exchange(state_->wheel_pending, std::nullopt)) {
              process_wheel(loop, w->dx, w->dy);
            }
          }
          if (state_ && state_->gpu_rebuild_pending) rebuild_gpu_after_device_loss(loop);
        }
      },
      event);
}

void Runtime::process_wheel(pw::ActiveLoop&, float, float) {}

}  // namespace vistral_ui
