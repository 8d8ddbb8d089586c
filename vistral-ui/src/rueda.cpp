#include "vistral_ui/rueda.hpp"

#include <mutex>

#include "vistral_ui/switches.hpp"

namespace vistral_ui::rueda {

namespace {

void aplicar(const vesk_config::VeskConfig& config) {
  const vistral_entrada::PoliticaRueda p = de_config(config);
  vistral_entrada::fijar_politica_rueda(p.mouse_natural, p.touchpad_natural);
}

}  // namespace

bool la_sesion_ya_aplica_la_rueda() {
  return switches::sesion_aplica_rueda();
}

vistral_entrada::PoliticaRueda de_config(const vesk_config::VeskConfig& config) {
  return {config.entrada.raton_natural(), config.entrada.touchpad_natural()};
}

std::optional<vesk_config::ConfigWatcher> sembrar(const vesk_config::Platform& platform) {
  if (la_sesion_ya_aplica_la_rueda()) {
    vistral_entrada::fijar_politica_rueda(false, false);
    return std::nullopt;
  }
  aplicar(vesk_config::VeskConfig::load(platform));
  // The session is not asked again: it does not change under a running program.
  auto watcher = vesk_config::ConfigWatcher::spawn(aplicar, platform);
  if (!watcher) return std::nullopt;  // the flags keep what the load gave
  return std::move(*watcher);
}

void sembrar_politica_rueda() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    // Never destroyed: the watcher's thread may outlive run.
    static auto* vigilante = new std::optional<vesk_config::ConfigWatcher>();
    *vigilante = sembrar(vesk_config::system_platform());
  });
}

}  // namespace vistral_ui::rueda
