// The runtime on a scripted loop: one hidden 1200 × 640 window (and a second for after a
// suspension) drawing on fake surfaces of the soft GPU, a manual clock, a recording
// accessibility adapter.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"
#include "plat/window/scripted_loop.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/switches.hpp"

namespace banco_ui {

namespace pw = plat::window;
namespace gpu = plat::gpu;
using namespace vistral_ui;

using Vars = std::map<std::string, std::string, std::less<>>;

// Script steps hold move-only payloads, so they are listed through this.
template <class... S>
std::vector<pw::ScriptStep> pasos(S... s) {
  std::vector<pw::ScriptStep> v;
  (v.push_back(std::move(s)), ...);
  return v;
}

inline pw::ScriptStep paso(pw::Instant at, pw::ScriptAction a) {
  return {at, std::move(a)};
}
inline pw::ScriptStep mensaje(pw::Instant at, int m) {
  return {at, pw::PostUser{pw::UserPayload::of(UserEvent{UserEvent::Msg{MsgBox::of(m)}})}};
}
inline pw::ScriptStep a_ventana(pw::Instant at, pw::WindowId id, pw::WindowEvent e) {
  return {at, pw::ToWindow{id, std::move(e)}};
}

struct BancoUi {
  // `env` is what the runtime's switches read.
  explicit BancoUi(const Vars& env = {}) {
    switches::usar_entorno(plat::sys::Env::of(env));
    auto e = std::make_shared<vistral_hal::Environment>();
    e->env = plat::sys::Env::of({});
    e->create_instance = [f = fakes](const gpu::InstanceDescriptor& d) {
      auto con = d;
      con.fake_surfaces = f;
      return gpu::Instance::create(con);
    };
    e->loss_simulation = std::make_shared<vistral_hal::DeviceLossSimulation>(e->env);
    entorno = e;
    fakes->add(ventana->id(), superficie);
    fakes->add(segunda->id(), superficie);
    ventana->set_hidden(true);
    segunda->set_hidden(true);
  }
  ~BancoUi() { switches::usar_entorno(plat::sys::Env::process()); }
  BancoUi(const BancoUi&) = delete;
  BancoUi& operator=(const BancoUi&) = delete;

  // Builds the scripted loop over `windows` (the two default windows when empty) and a runtime
  // for application A, without running it.
  template <App A>
  void preparar(std::vector<pw::ScriptStep> steps,
                std::vector<std::shared_ptr<pw::ScriptedWindow>> windows = {}) {
    pw::Script script;
    script.windows = windows.empty() ? decltype(windows){ventana, segunda} : std::move(windows);
    script.steps = std::move(steps);
    loop = pw::EventLoop::scripted(std::move(script), {.clock = reloj});
    runtime = std::make_unique<Runtime>(RuntimeOptions{
        .proxy = loop->proxy(),
        .envolver = [](HandleCore h) { return envolver<A>(std::move(h)); },
        .clock = reloj_runtime,
        .entorno = entorno,
        .crear_adaptador = a11y::AdaptadorGrabador::fabrica(grabacion),
    });
  }

  // Runs the script with a runtime for application A.
  template <App A>
  void correr(std::vector<pw::ScriptStep> steps) {
    preparar<A>(std::move(steps));
    ASSERT_TRUE(loop->run(*runtime).has_value());
  }

  int redraws() const {
    int n = 0;
    for (const pw::Record& r : loop->records())
      n += std::holds_alternative<pw::RedrawRequest>(r.what) ? 1 : 0;
    return n;
  }
  pw::Instant t0() const { return reloj.now(); }

  plat::sys::ManualClock reloj;
  // What the runtime reads: `reloj`, unless a test swaps in a clock of its own before running.
  plat::sys::MonotonicClock reloj_runtime = reloj.clock();
  std::shared_ptr<gpu::FakeSurfaces> fakes = std::make_shared<gpu::FakeSurfaces>();
  std::shared_ptr<gpu::FakeSurfaceScript> superficie = std::make_shared<gpu::FakeSurfaceScript>();
  std::shared_ptr<pw::ScriptedWindow> ventana =
      std::make_shared<pw::ScriptedWindow>(pw::Size{1200, 640});
  std::shared_ptr<pw::ScriptedWindow> segunda =
      std::make_shared<pw::ScriptedWindow>(pw::Size{1200, 640});
  std::shared_ptr<const vistral_hal::Environment> entorno;
  std::shared_ptr<a11y::AdaptadorGrabador::Grabacion> grabacion =
      std::make_shared<a11y::AdaptadorGrabador::Grabacion>();
  std::unique_ptr<pw::ScriptedLoop> loop;
  std::unique_ptr<Runtime> runtime;
};

}  // namespace banco_ui
