// The runtime: the loop's handler, which from the first resumption on drives the application.
// It is built once for every application: the application reaches it only through the
// operations `envolver` wrapped.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"
#include "vistral_ui/app.hpp"
#include "vistral_ui/handle.hpp"

namespace vistral_ui {

// Hands user events to the loop's proxy; fails once the loop has ended.
class BuzonDelLoop final : public Buzon {
 public:
  explicit BuzonDelLoop(plat::window::LoopProxy proxy) : proxy_(std::move(proxy)) {}
  bool publicar(UserEvent evento) override;

 private:
  plat::window::LoopProxy proxy_;
};

// Builds the application's operations around the runtime's handle.
using Envoltura = std::function<AppOps(HandleCore)>;

class Runtime final : public plat::window::ApplicationHandler {
 public:
  // `clock` is the loop's: the runtime's only time source.
  Runtime(plat::window::LoopProxy proxy, const Envoltura& envolver,
          plat::sys::MonotonicClock clock);

  void resumed(plat::window::ActiveLoop& loop) override;
  void window_event(plat::window::ActiveLoop& loop, plat::window::WindowId window,
                    plat::window::WindowEvent event) override;
  void user_event(plat::window::ActiveLoop& loop, plat::window::UserPayload event) override;
  void exiting(plat::window::ActiveLoop& loop) override;

  // The handle every handle the application sees is a clone of.
  const HandleCore& handle() const { return handle_; }

 private:
  // Applies one message to the state; dropped while there is no state.
  void dispatch_model(MsgBox mensaje);

  HandleCore handle_;
  AppOps app_;
  plat::sys::MonotonicClock clock_;
  // The application's state: made by the first resumption, kept across suspensions.
  std::optional<Estado> estado_;
};

}  // namespace vistral_ui
