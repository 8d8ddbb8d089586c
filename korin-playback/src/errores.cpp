/*
 * Holds repeated stream errors down to one printed line a minute: uno_mas decides whether an error
 * is reported or only counted, and avisador's callback prints the reported one with the count
 * gathered since the last.
 */
#include "korin_playback/errores.hpp"

#include <fmt/core.h>

#include <utility>

#include "plat/sys/diag.hpp"

namespace korin_playback::errores {

Aviso Errores::uno_mas(Clock::time_point now) {
  averia_.store(true);
  std::lock_guard lock(mutex_);
  // Whole seconds are compared, so 59.9 s is still held back and 60 s reports. ultimo_ moves only
  // on a report, so steady errors cannot silence themselves for good.
  if (ultimo_ && std::chrono::duration_cast<std::chrono::seconds>(now - *ultimo_).count() <= 59) {
    suprimidos_.fetch_add(1);
    return Aviso{};
  }
  ultimo_ = now;
  return Aviso{true, suprimidos_.exchange(0)};
}

plat::audio_io::ErrorCallback avisador(std::shared_ptr<Errores> errores, std::string label,
                                       Reloj reloj) {
  return [errores = std::move(errores), label = std::move(label),
          reloj = std::move(reloj)](std::string_view error) {
    const Aviso aviso = errores->uno_mas(reloj());
    if (!aviso.reportar) return;
    std::string line = fmt::format("korin-playback · {}: {}", label, error);
    if (aviso.suprimidos > 0) {
      line += fmt::format(" (y {} más iguales en el último minuto)", aviso.suprimidos);
    }
    plat::sys::write_line(plat::sys::Stream::Err, line);
  };
}

}  // namespace korin_playback::errores
