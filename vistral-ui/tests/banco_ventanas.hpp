// The scripted-loop bench with more windows, each with its own fake surface, and a handler
// around the runtime that lets a test act from inside the loop and folds the GPU rebuild's
// deadline into the loop's wait, as the idle step does.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "banco_ui.hpp"

namespace banco_ventanas {

namespace pw = plat::window;
namespace gpu = plat::gpu;
using namespace vistral_ui;

// Runs inside the loop, posted as a user event.
using Accion = std::function<void(pw::ActiveLoop&, Runtime&)>;
inline pw::ScriptStep accion(pw::Instant at, Accion a) {
  return {at, pw::PostUser{pw::UserPayload::of(std::move(a))}};
}
inline pw::ScriptStep evento(pw::Instant at, UserEvent e) {
  return {at, pw::PostUser{pw::UserPayload::of(std::move(e))}};
}

class Envoltorio final : public pw::ApplicationHandler {
 public:
  explicit Envoltorio(Runtime& rt) : rt_(rt) {}
  void resumed(pw::ActiveLoop& l) override { rt_.resumed(l); }
  void suspended(pw::ActiveLoop& l) override { rt_.suspended(l); }
  void window_event(pw::ActiveLoop& l, pw::WindowId w, pw::WindowEvent e) override {
    rt_.window_event(l, w, std::move(e));
  }
  void user_event(pw::ActiveLoop& l, pw::UserPayload e) override {
    if (Accion* a = e.get<Accion>()) {
      (*a)(l, rt_);
      return;
    }
    rt_.user_event(l, std::move(e));
  }
  void about_to_wait(pw::ActiveLoop& l) override {
    rt_.about_to_wait(l);
    if (auto d = rt_.rebuild_deadline(l, l.now()))
      l.set_control_flow(pw::WaitUntil{*d});
    else if (std::holds_alternative<pw::WaitUntil>(l.control_flow()))
      l.set_control_flow(pw::Wait{});
  }
  void exiting(pw::ActiveLoop& l) override { rt_.exiting(l); }

 private:
  Runtime& rt_;
};

struct BancoVentanas : banco_ui::BancoUi {
  explicit BancoVentanas(const banco_ui::Vars& env = {}, const banco_ui::Vars& gpu_env = {})
      : BancoUi(env) {
    auto e = std::make_shared<vistral_hal::Entorno>(*entorno);
    e->env = plat::sys::Env::of(gpu_env);
    e->simulacion = std::make_shared<vistral_hal::SimulacionPerdida>(e->env);
    entorno_mut = e;
    entorno = e;
    for (int i = 0; i < 3; ++i) {
      auto w = std::make_shared<pw::ScriptedWindow>(pw::Size{320, 200});
      auto s = std::make_shared<gpu::FakeSurfaceScript>();
      w->set_hidden(true);
      fakes->add(w->id(), s);
      extras.push_back(w);
      superficies.push_back(s);
    }
  }

  // Like BancoUi::correr, with the runtime behind the Envoltorio; the primary window first, then
  // the extra windows in order.
  template <App A>
  void correr(std::vector<pw::ScriptStep> steps) {
    pw::Script script;
    script.windows = {ventana};
    script.windows.insert(script.windows.end(), extras.begin(), extras.end());
    script.steps = std::move(steps);
    loop = pw::EventLoop::scripted(std::move(script), {.clock = reloj});
    runtime = std::make_unique<Runtime>(RuntimeOptions{
        .proxy = loop->proxy(),
        .envolver = [](HandleCore h) { return envolver<A>(std::move(h)); },
        .clock = reloj.clock(),
        .entorno = entorno,
        .crear_adaptador = a11y::AdaptadorGrabador::fabrica(grabacion),
    });
    Envoltorio envoltorio(*runtime);
    ASSERT_TRUE(loop->run(envoltorio).has_value());
  }

  int redraws_de(pw::WindowId id) const {
    int n = 0;
    for (const pw::Record& r : loop->records())
      n += std::holds_alternative<pw::RedrawRequest>(r.what) && r.window == id ? 1 : 0;
    return n;
  }

  std::shared_ptr<vistral_hal::Entorno> entorno_mut;
  std::vector<std::shared_ptr<pw::ScriptedWindow>> extras;
  std::vector<std::shared_ptr<gpu::FakeSurfaceScript>> superficies;
};

}  // namespace banco_ventanas
