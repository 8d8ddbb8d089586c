/*
 * Times the application's update, view and overlay view, and writes a notice when a call takes at
 * least its threshold. The aplicar_ functions measure with a monotonic clock and pass slow calls
 * to the avisar functions, which consult a per-thread record of sites. A site is reported the
 * first time it is slow and after that only when it beats its own worst time, so a steadily slow
 * view does not flood the output. A threshold of zero or less turns the timing off, and the call
 * runs without reading the clock.
 */
#include "vistral_ui/vigia.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "vistral_hal/aviso.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui::vigia {

namespace {

// One record per thread, so no lock is needed; counts and worst times are not shared between
// threads.
thread_local Vigia vigia_del_hilo;
thread_local bool primer_view = true;

// The lower bound avoids dividing by zero. A 20 ms view gives a ceiling of 1000 / 20 = 50 fps.
double techo_fps(double ms) {
  return 1000.0 / std::max(ms, 1e-9);
}

void escribir(const std::optional<std::string>& linea) {
  if (linea) vistral_hal::aviso::escribir(*linea);
}

}  // namespace

// Returns the site's record only when a line is due. With a threshold of 16, times of 20, 18 and
// 25 ms give a first notice, silence, and a new worst with veces = 3.
Peor* Vigia::contar(std::string_view sitio, double ms, double umbral, bool& primera) {
  // A NaN threshold or time compares false everywhere: never slow.
  if (!(umbral > 0.0) || !(ms >= umbral)) return nullptr;
  auto it = sitios_.find(sitio);
  if (it == sitios_.end()) it = sitios_.emplace(std::string(sitio), Peor{}).first;
  Peor& p = it->second;
  // Read before the count goes up, since zero is what marks a new site.
  primera = p.veces == 0;
  // Stops at the maximum: wrapping round to zero would make an old site look new.
  if (p.veces < std::numeric_limits<std::uint32_t>::max()) ++p.veces;
  if (!primera && p.peor_ms >= ms) return nullptr;
  p.peor_ms = ms;
  return &p;
}

std::optional<std::string> Vigia::registrar(std::string_view sitio, double ms, double umbral) {
  bool primera = false;
  Peor* p = contar(sitio, ms, umbral, primera);
  if (!p) return std::nullopt;
  if (primera)
    return fmt::format(
        "vistral: update bloqueó el hilo de UI {:.0f} ms ({}) — el trabajo pesado va a un worker "
        "(ver COMPUTO-FUERA-DEL-HILO-UI.md)",
        ms, sitio);
  return fmt::format(
      "vistral: update bloqueó el hilo de UI {:.0f} ms ({}) — peor de {} veces en "
      "este sitio",
      ms, sitio, p->veces);
}

std::optional<std::string> Vigia::registrar_vista(std::string_view sitio, double ms,
                                                  double umbral) {
  bool primera = false;
  Peor* p = contar(sitio, ms, umbral, primera);
  if (!p) return std::nullopt;
  if (primera)
    return fmt::format(
        "vistral: {} tardó {:.1f} ms y corre en CADA cuadro — si la ventana repinta en continuo, "
        "eso es un techo de {:.0f} fps; el trabajo pesado se precomputa en `update` o va a un "
        "worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
        sitio, ms, techo_fps(ms));
  return fmt::format("vistral: {} tardó {:.1f} ms (techo {:.0f} fps) — peor de {} cuadros", sitio,
                     ms, techo_fps(ms), p->veces);
}

// Cuts after the last occurrence of the marker: "/x/vistral-ui/src/a.cpp" becomes "src/a.cpp", and
// a path without it comes back whole. The result points into the argument and must not outlive it.
std::string_view nombre_corto(std::string_view path) {
  constexpr std::string_view kRaiz = "vistral-ui/";
  std::size_t p = path.rfind(kRaiz);
  return p == std::string_view::npos ? path : path.substr(p + kRaiz.size());
}

double umbral_ms() {
  return switches::umbral_ms();
}
double umbral_view_ms() {
  return switches::umbral_view_ms();
}

void avisar(std::string_view sitio, double ms, double umbral) {
  escribir(vigia_del_hilo.registrar(sitio, ms, umbral));
}
void avisar_vista(std::string_view sitio, double ms, double umbral) {
  escribir(vigia_del_hilo.registrar_vista(sitio, ms, umbral));
}
// Bypasses the per-site record, so the next slow view still counts as that site's first.
void avisar_vista_primera(std::string_view sitio, double ms) {
  vistral_hal::aviso::escribir(fmt::format(
      "vistral: el primer {} tardó {:.1f} ms — incluye cachés frías (fuentes), así que todavía no "
      "dice nada sobre el régimen. Si se repite, se avisa de nuevo",
      sitio, ms));
}

// Whole seconds and the remainder are converted apart, so long durations keep their fraction:
// 1,500,000,000 ns is 1 + 0.5 s, or 1500 ms.
double en_ms(plat::sys::MonotonicClock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  const auto segundos = ns / 1'000'000'000;
  const auto resto = ns % 1'000'000'000;
  return (static_cast<double>(segundos) + static_cast<double>(resto) / 1e9) * 1000.0;
}

void aplicar_update(const AppOps& app, Estado& estado, MsgBox mensaje,
                    const plat::sys::MonotonicClock& clock, std::source_location donde) {
  const double umbral = umbral_ms();
  if (umbral <= 0.0) {
    app.update(estado, std::move(mensaje));
    return;
  }
  const auto t0 = clock.now();
  app.update(estado, std::move(mensaje));
  const double ms = en_ms(clock.now() - t0);
  // The site name is formatted only for slow updates, sparing the usual case the string work.
  if (ms >= umbral)
    avisar(fmt::format("{}:{}", nombre_corto(donde.file_name()), donde.line()), ms, umbral);
}

ViewCore aplicar_view(const AppOps& app, const Estado& estado,
                      const plat::sys::MonotonicClock& clock) {
  const double umbral = umbral_view_ms();
  if (umbral <= 0.0) return app.view(estado);
  const auto t0 = clock.now();
  ViewCore arbol = app.view(estado);
  const double ms = en_ms(clock.now() - t0);
  if (ms >= umbral) {
    const bool era_primero = std::exchange(primer_view, false);
    if (era_primero)
      avisar_vista_primera("view()", ms);
    else
      avisar_vista("view()", ms, umbral);
  }
  return arbol;
}

std::optional<ViewCore> aplicar_view_overlay(const AppOps& app, const Estado& estado,
                                             const plat::sys::MonotonicClock& clock) {
  const double umbral = umbral_view_ms();
  if (umbral <= 0.0) return app.view_overlay(estado);
  const auto t0 = clock.now();
  std::optional<ViewCore> arbol = app.view_overlay(estado);
  const double ms = en_ms(clock.now() - t0);
  if (ms >= umbral) avisar_vista("view_overlay()", ms, umbral);
  return arbol;
}

}  // namespace vistral_ui::vigia
