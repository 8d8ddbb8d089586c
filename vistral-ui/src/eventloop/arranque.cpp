/*
 * Sends startup timing lines and error texts to aviso and puts present options behind switches;
 * timing_primer_present goes through timing_hito, which reads the clock only when timing is on and
 * lets linea_hito build the text.
 */
#include "vistral_ui/arranque.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>

#include "vistral_hal/aviso.hpp"
#include "vistral_ui/switches.hpp"

namespace vistral_ui {

std::string linea_hito(std::string_view label, plat::sys::WallClock::result_type ahora) {
  using namespace std::chrono;
  const auto desde_epoch = ahora.time_since_epoch();
  // A time before the epoch gives 0 instead of wrapping to a huge unsigned number; 1.5 s after it
  // gives 1500.
  const unsigned long long ms =
      desde_epoch.count() < 0
          ? 0ULL
          : static_cast<unsigned long long>(duration_cast<milliseconds>(desde_epoch).count());
  return fmt::format("[vistral-timing] {} epoch_ms={}", label, ms);
}

void timing_hito(std::string_view label, const plat::sys::WallClock& wall) {
  if (!switches::timing()) return;
  vistral_hal::aviso::escribir(linea_hito(label, wall()));
}

void timing_primer_present(const plat::sys::WallClock& wall) {
  static std::atomic<bool> hecho{false};
  // The exchange lets one caller through even if several arrive together. That first call uses up
  // the flag even when timing is off.
  if (hecho.exchange(true)) return;
  timing_hito("primer-present", wall);
}

void notificar_present(plat::window::ActiveLoop& loop, plat::window::WindowId window) {
  if (switches::frame_callback()) loop.pre_present_notify(window);
}

bool modo_vsync_activo() {
  return switches::vsync_frames();
}

void aviso_error(std::string_view texto) {
  vistral_hal::aviso::escribir(texto);
}

}  // namespace vistral_ui
