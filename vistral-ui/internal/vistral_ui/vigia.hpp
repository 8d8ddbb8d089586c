// The watchdog: every update, view and overlay call of the application goes through it, timed on
// the runtime's clock. A call that reaches its threshold prints one line naming the place; a place
// speaks on its first slow call and afterwards only when a call beats its worst. It never changes
// or interrupts the call. Each thread keeps its own record of places.
//
//   vigia::aplicar_update(app, estado, std::move(msg), clock);   // site: this file and line
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plat/sys/clock.hpp"
#include "vistral_ui/envolver.hpp"

namespace vistral_ui::vigia {

struct Peor {
  double peor_ms = 0.0;
  std::uint32_t veces = 0;  // slow calls seen at the site
};

class Vigia {
 public:
  // Counts a slow update at `sitio` and returns the line to print, if any.
  std::optional<std::string> registrar(std::string_view sitio, double ms, double umbral);
  // The same for a view or overlay site, whose lines tell the frame-rate ceiling.
  std::optional<std::string> registrar_vista(std::string_view sitio, double ms, double umbral);

 private:
  // Bumps the site's count; true with the new worst when the caller should speak.
  Peor* contar(std::string_view sitio, double ms, double umbral, bool& primera);

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Peor, Hash, std::equal_to<>> sitios_;
};

// The path after its last "vistral-ui/", or the whole path without one.
std::string_view nombre_corto(std::string_view path);

// The thresholds in milliseconds (VISTRAL_UI_SLOW_MS, VISTRAL_UI_SLOW_VIEW_MS); zero or less
// turns their wrappers off.
double umbral_ms();
double umbral_view_ms();

// Register with this thread's watchdog and print what it answers.
void avisar(std::string_view sitio, double ms, double umbral);
void avisar_vista(std::string_view sitio, double ms, double umbral);
// The first slow view of the thread: cold caches, so it is told apart and not counted.
void avisar_vista_primera(std::string_view sitio, double ms);

// Milliseconds of a duration, as every report counts them.
double en_ms(plat::sys::MonotonicClock::duration d);

// The three wrappers. The update site is the caller's file and line.
void aplicar_update(const AppOps& app, Estado& estado, MsgBox mensaje,
                    const plat::sys::MonotonicClock& clock,
                    std::source_location donde = std::source_location::current());
ViewCore aplicar_view(const AppOps& app, const Estado& estado,
                      const plat::sys::MonotonicClock& clock);
std::optional<ViewCore> aplicar_view_overlay(const AppOps& app, const Estado& estado,
                                             const plat::sys::MonotonicClock& clock);

}  // namespace vistral_ui::vigia
