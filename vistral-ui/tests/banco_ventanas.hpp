// The scripted-loop bench with more windows, each with its own fake surface, probes that act
// from inside the loop, and GPU rebuilds that fail on demand.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "sonda_ui.hpp"

namespace banco_ventanas {

namespace pw = plat::window;
namespace gpu = plat::gpu;
using namespace vistral_ui;

inline pw::ScriptStep evento(pw::Instant at, UserEvent e) {
  return {at, pw::PostUser{pw::UserPayload::of(std::move(e))}};
}

// How the GPU rebuilds of a BancoVentanas fail: while `fallos` is above zero, each attempt's
// final adapter request (the one that may fall back to the soft back end) gets an adapter that
// refuses its device or, with `device_lost`, one whose device comes already lost, which the
// renderer step then refuses. Every final adapter request's instant is kept in `intentos`.
struct FallosDeRebuild {
  int fallos = 0;
  bool device_lost = false;
  std::vector<pw::Instant> intentos;
};

struct BancoVentanas : banco_ui::BancoUi {
  explicit BancoVentanas(const banco_ui::Vars& env = {}, const banco_ui::Vars& gpu_env = {})
      : BancoUi(env) {
    auto e = std::make_shared<vistral_hal::Environment>(*entorno);
    e->env = plat::sys::Env::of(gpu_env);
    e->loss_simulation = std::make_shared<vistral_hal::DeviceLossSimulation>(e->env);
    e->create_instance = [original = e->create_instance, f = fallos_de_rebuild, reloj = reloj,
                          fakes = fakes](const gpu::InstanceDescriptor& d) {
      const bool final = (d.backends & gpu::Backends::Soft) != gpu::Backends::None;
      if (final) f->intentos.push_back(reloj.now());
      if (!final || f->fallos <= 0) return original(d);
      --f->fallos;
      auto con = d;
      con.fake_surfaces = fakes;
      gpu::ScriptedAdapter malo{.info = {"fallona", gpu::Backend::Soft, gpu::DeviceType::Cpu},
                                .limits = gpu::soft_limits()};
      if (f->device_lost)
        malo.lose_device = "driver caído";
      else
        malo.refuse_device = "sin device";
      return gpu::Instance::scripted(con, {malo});
    };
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

  // Like BancoUi::correr, with probes; the primary window first, then the extra windows in
  // order.
  template <App A>
  void correr(std::vector<pw::ScriptStep> steps) {
    std::vector<std::shared_ptr<pw::ScriptedWindow>> windows{ventana};
    windows.insert(windows.end(), extras.begin(), extras.end());
    preparar<A>(std::move(steps), std::move(windows));
    banco_ui::ConSondas con(*runtime);
    ASSERT_TRUE(loop->run(con).has_value());
  }

  int redraws_de(pw::WindowId id) const {
    int n = 0;
    for (const pw::Record& r : loop->records())
      n += std::holds_alternative<pw::RedrawRequest>(r.what) && r.window == id ? 1 : 0;
    return n;
  }

  std::shared_ptr<FallosDeRebuild> fallos_de_rebuild = std::make_shared<FallosDeRebuild>();
  std::shared_ptr<vistral_hal::Environment> entorno_mut;
  std::vector<std::shared_ptr<pw::ScriptedWindow>> extras;
  std::vector<std::shared_ptr<gpu::FakeSurfaceScript>> superficies;
};

}  // namespace banco_ventanas
