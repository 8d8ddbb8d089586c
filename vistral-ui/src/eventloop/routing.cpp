// Events of the main window, by kind, and the wheel's three ways into the application.
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "plat/window/events.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/puntero.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/teclado.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

namespace pw = plat::window;

// Handlers run application code that may end with state_ gone, so the state is tested again after
// such calls. Input works on the render cache left by the last full frame.
void Runtime::handle_primary_window_event(pw::ActiveLoop& loop, pw::WindowEvent event) {
  // A finger acts as the left button, whether or not there is a window state to receive it.
  if (const auto* toque = std::get_if<pw::Touch>(&event)) {
    // active_touch_ carries the finger from one event to the next. One touch may give several
    // pointer events, which are handled in order through this same function.
    for (pw::WindowEvent& e : puntero::emular_toque(active_touch_, *toque))
      handle_primary_window_event(loop, std::move(e));
    return;
  }
  if (!state_) return;
  const pw::WindowId window = state_->window->id();
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, pw::Resized>) {
          // This changes the configured size, which no longer equals that of the last frame, so
          // the requested redraw is built in full rather than re-presented.
          state_->surface.resize(e.pixel_size.width, e.pixel_size.height);
          loop.request_redraw(window);
        } else if constexpr (std::is_same_v<E, pw::CloseRequested>) {
          close_requested(loop);
        } else if constexpr (std::is_same_v<E, pw::DroppedFile>) {
          aplicar_file_drop(loop, std::move(e.path));
        } else if constexpr (std::is_same_v<E, pw::Focused>) {
          // The release that would end the drag may go to another window, so losing focus ends it
          // here.
          if (!e.focused) cancel_drag(loop);
        } else if constexpr (std::is_same_v<E, pw::KeyboardInput>) {
          handle_keyboard_input(loop, e.key);
        } else if constexpr (std::is_same_v<E, pw::ModifiersChanged>) {
          state_->input.modifiers = modifiers_de(e.modifiers);
        } else if constexpr (std::is_same_v<E, pw::PointerMoved>) {
          puntero::puntero_movido(*this, loop, e.x, e.y);
        } else if constexpr (std::is_same_v<E, pw::MouseWheel>) {
          puntero::rueda(*this, loop, e.delta);
        } else if constexpr (std::is_same_v<E, pw::MouseInput>) {
          const bool pulsado = e.state == pw::ElementState::Pressed;
          if (e.button == pw::MouseButton::Left)
            pulsado ? handle_left_press(loop) : handle_left_release(loop);
          else if (e.button == pw::MouseButton::Right)
            pulsado ? handle_right_press(loop) : handle_right_release(loop);
          else if (e.button == pw::MouseButton::Middle && pulsado)
            handle_middle_press(loop);
        } else if constexpr (std::is_same_v<E, pw::PinchGesture>) {
          puntero::gesto(*this, loop, false, puntero::valor_de_pellizco(e.delta, e.phase));
        } else if constexpr (std::is_same_v<E, pw::RotationGesture>) {
          puntero::gesto(*this, loop, true, puntero::valor_de_rotacion(e.delta, e.phase));
        } else if constexpr (std::is_same_v<E, pw::ScaleFactorChanged>) {
          loop.request_redraw(window);
        } else if constexpr (std::is_same_v<E, pw::RedrawRequested>) {
          // A failed rebuild leaves the flag set: the frame waits for the device to come back.
          if (state_->gpu_rebuild_pending) {
            // Nothing is drawn in this event. A successful rebuild requests its own redraw, while
            // one that is not yet due returns at once and leaves the flag set.
            rebuild_gpu_after_device_loss(loop);
            return;
          }
          const bool cache_fresca =
              redraw::handle_redraw(*state_, {loop, app_, o_.clock, e.exposed});
          // The frame calls into the application, so the state is checked before it is used again.
          if (!state_) return;
          if (cache_fresca) {
            push_a11y_tree(loop);
            // Wheel movement held back until a fresh cache exists is delivered now, when it can be
            // hit-tested. It is taken out of the state first, so it cannot be delivered twice.
            if (auto w = std::exchange(state_->wheel_pending, std::nullopt)) {
              process_wheel(loop, w->dx, w->dy);
            }
          }
          // Catches a device lost during this very frame, or the eighth failed acquire, and starts
          // the first attempt without waiting for another redraw.
          if (state_ && state_->gpu_rebuild_pending) rebuild_gpu_after_device_loss(loop);
        }
        // Pointer entering or leaving, occlusion: nothing (a pointer that leaves keeps its
        // hover).
      },
      event);
}

// Without a callback, or when it returns an empty message, the loop exits. A message instead goes
// to the model and the window stays open, which lets the application ask before closing.
void Runtime::close_requested(pw::ActiveLoop& loop) {
  MsgBox m;
  if (app_.on_close_requested) {
    if (!state_->model.has_value()) fatal("model");
    m = app_.on_close_requested(state_->model);
  }
  if (!m.has_value()) return loop.exit();
  dispatch_model(loop, std::move(m));
}

// Offers the movement in turn to a scalable node under Ctrl, to the scroll chain under the
// pointer, and to the application's on_wheel; the first to take it ends the search.
void Runtime::process_wheel(pw::ActiveLoop& loop, float dx, float dy) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);

  // Ctrl over a scalable node zooms it, 1.1 per step; elsewhere Ctrl scrolls as usual.
  if (s.input.modifiers.ctrl && s.render_cache) {
    if (auto z = scale_hit_from_cache(*s.render_cache, x, y)) {
      // The sign is reversed: dy of -2 enlarges by 1.1 squared, 1.21, and dy of 1 shrinks to about
      // 0.91. Fractional steps work as well.
      const float factor = std::pow(1.1f, -dy);
      if (MsgBox m = z->fn(vistral_compositor::GesturePhase::Changed, factor, z->x, z->y)) {
        if (!s.model.has_value()) fatal("model");
        vigia::aplicar_update(app_, s.model, std::move(m), o_.clock);
        s.invalidar_render();
        loop.request_redraw(s.window->id());
      }
      // The node consumes the wheel even if its function returned no message, so Ctrl over it
      // never scrolls what lies behind.
      return;
    }
  }

  // Messages are collected first and applied afterwards: the hit test refers to nodes inside the
  // render cache, which must stay intact until the chain has been consumed.
  std::vector<MsgBox> mensajes;
  if (s.render_cache) {
    const ArbolHit t = arbol_activo(*s.render_cache, x, y);
    namespace hit = vistral_compositor::render::hit;
    const auto cadena = hit::hit_test_scroll_chain(t.nodes, *t.layout, x, y);
    mensajes = hit::consume_scroll_chain(t.nodes, cadena, dx, dy);
  }
  // Also reached when there is no render cache, so the application still hears of the movement
  // before the first frame or after an invalidation.
  if (mensajes.empty()) {
    if (!s.model.has_value()) fatal("model");
    if (MsgBox m = app_.on_wheel(s.model, dx, dy, s.input.modifiers))
      mensajes.push_back(std::move(m));
  }
  // Nobody reacted, so the model is unchanged: the cache stays valid and no frame is spent.
  if (mensajes.empty()) return;
  // All of one movement's messages, then one invalidation and one frame.
  for (MsgBox& m : mensajes) {
    if (!s.model.has_value()) fatal("model");
    vigia::aplicar_update(app_, s.model, std::move(m), o_.clock);
  }
  s.invalidar_render();
  loop.request_redraw(s.window->id());
}

}  // namespace vistral_ui
