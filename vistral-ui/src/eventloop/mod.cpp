#include <fmt/format.h>

#include <csignal>
#include <cstdlib>

#include "vistral_hal/aviso.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/rueda.hpp"
#include "vistral_ui/run.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

bool BuzonDelLoop::publicar(UserEvent evento) {
  return proxy_.post(plat::window::UserPayload::of(std::move(evento))).has_value();
}

Runtime::Runtime(plat::window::LoopProxy proxy, const Envoltura& envolver,
                 plat::sys::MonotonicClock clock)
    : handle_(HandleCore::proxy(std::make_shared<BuzonDelLoop>(std::move(proxy)), clock)),
      app_(envolver(handle_)),
      clock_(std::move(clock)) {}

void Runtime::resumed(plat::window::ActiveLoop& /*loop*/) {
  if (!estado_) estado_ = app_.init();
}

void Runtime::window_event(plat::window::ActiveLoop& /*loop*/, plat::window::WindowId /*window*/,
                           plat::window::WindowEvent /*event*/) {}

void Runtime::user_event(plat::window::ActiveLoop& loop, plat::window::UserPayload payload) {
  UserEvent* evento = payload.get<UserEvent>();
  if (!evento) return;
  if (auto* m = std::get_if<UserEvent::Msg>(&evento->value)) {
    dispatch_model(std::move(m->mensaje));
  } else if (std::holds_alternative<UserEvent::Quit>(evento->value)) {
    loop.exit();
  }
}

void Runtime::exiting(plat::window::ActiveLoop& /*loop*/) {}

void Runtime::dispatch_model(MsgBox mensaje) {
  if (!estado_) return;
  vigia::aplicar_update(app_, *estado_, std::move(mensaje), clock_);
}

void run_core(const Envoltura& envolver) {
  // A closed standard error must mute the diagnostic writer, not kill the program.
  std::signal(SIGPIPE, SIG_IGN);
  rueda::sembrar_politica_rueda();
  instalar_manejador_fatal();

  plat::window::SdlLoopOptions opciones;
  auto loop = plat::window::EventLoop::sdl(opciones);
  if (!loop) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui · no pude crear el event loop ({}): no hay compositor/display "
                    "accesible. Salgo sin panichear.",
                    loop.error()));
    std::_Exit(kSalidaSinLoop);
  }
  auto runtime = std::make_unique<Runtime>((*loop)->proxy(), envolver, opciones.clock);
  auto fin = (*loop)->run(*runtime);
  if (!fin) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui · el event loop terminó con error: {}", fin.error()));
    std::_Exit(kSalidaSinLoop);
  }
  // The runtime goes first: the application's state may still hold windows of the loop.
  runtime.reset();
}

}  // namespace vistral_ui
