// The runtime of the primary window: the event loop's handler. It opens the window and its GPU
// stack when the loop resumes, draws a frame on each redraw request, and applies every message
// (from input or from other threads) to the application's state, one at a time, on the UI
// thread.
//
//   auto loop = plat::window::EventLoop::scripted(script, {.clock = clock});
//   Runtime rt(RuntimeOptions{.app = envolver<Demo>(handle), .handle = handle, ...});
//   loop->run(rt);
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"
#include "vistral_hal/entorno.hpp"
#include "vistral_ui/a11y.hpp"
#include "vistral_ui/app.hpp"
#include "vistral_ui/handle.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

struct RuntimeOptions {
  AppOps app;
  HandleCore handle = HandleCore::detached();  // must be the loop's proxy once the loop runs
  // The loop's own posting end, for the accessibility handlers.
  std::shared_ptr<Buzon> buzon;
  plat::sys::MonotonicClock clock = plat::sys::system_monotonic_clock();
  plat::sys::WallClock wall = plat::sys::system_wall_clock();
  std::shared_ptr<const vistral_hal::Entorno> entorno = vistral_hal::entorno_del_proceso();
  a11y::CrearAdaptador crear_adaptador = a11y::crear_adaptador_nulo;
};

// A `Buzon` that posts into an event loop through its proxy.
std::shared_ptr<Buzon> buzon_de_lazo(plat::window::LoopProxy proxy);

class Runtime final : public plat::window::ApplicationHandler {
 public:
  explicit Runtime(RuntimeOptions options);

  // Builds the window and its state unless one exists; the window is shown at the end.
  void resumed(plat::window::ActiveLoop& loop) override;
  // Drops the window and its GPU stack, keeping the application's state for the next resume.
  void suspended(plat::window::ActiveLoop& loop) override;
  void window_event(plat::window::ActiveLoop& loop, plat::window::WindowId window,
                    plat::window::WindowEvent event) override;
  void user_event(plat::window::ActiveLoop& loop, plat::window::UserPayload event) override;
  void exiting(plat::window::ActiveLoop&) override {}

  void user_event(plat::window::ActiveLoop& loop, UserEvent event);
  // The one way a message changes the state: one update through the watchdog, then a redraw.
  // Dropped without a window state.
  void dispatch_model(plat::window::ActiveLoop& loop, MsgBox mensaje,
                      std::source_location donde = std::source_location::current());
  // A dropped file becomes the application's message, if it gives one.
  void aplicar_file_drop(plat::window::ActiveLoop& loop, std::filesystem::path path);

  // The window state; none before the first resume and while suspended.
  std::optional<RuntimeState>& state() { return state_; }
  const std::optional<Estado>& saved_model() const { return saved_model_; }

 private:
  // Steps 2 to 6 of applying a message; the state exists.
  void aplicar(plat::window::ActiveLoop& loop, MsgBox mensaje, std::source_location donde);

  RuntimeOptions o_;
  std::optional<RuntimeState> state_;
  std::optional<Estado> saved_model_;
};

}  // namespace vistral_ui
