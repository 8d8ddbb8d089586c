// The wheel-direction policy: natural or classic per source, from the suite configuration's
// `entrada` section, unless the desktop session applies its own direction. Seeded once before the
// loop starts, then kept in step with the configuration by a watcher for the rest of the process.
//
//   rueda::sembrar_politica_rueda();          // what run does
//   vistral_entrada::politica_rueda();        // what the wheel handler reads
#pragma once

#include <optional>

#include "vesk_config/config.hpp"
#include "vesk_config/platform.hpp"
#include "vesk_config/watcher.hpp"
#include "vistral_entrada/rueda.hpp"

namespace vistral_ui::rueda {

// XDG_CURRENT_DESKTOP names the desktop that applies the direction itself.
bool la_sesion_ya_aplica_la_rueda();

// The (mouse, touchpad) flags the configuration asks for.
vistral_entrada::PoliticaRueda de_config(const vesk_config::VeskConfig& config);

// Sets the flags from `platform`'s configuration and returns the watcher that re-applies them
// after each change; none when the session applies the direction (both flags false, nothing read)
// or the watcher could not start.
std::optional<vesk_config::ConfigWatcher> sembrar(const vesk_config::Platform& platform);

// The process's seeding: once, on the system's configuration; the watcher is kept for good.
void sembrar_politica_rueda();

}  // namespace vistral_ui::rueda
