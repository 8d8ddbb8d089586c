/*
 * Writes diagnostic lines to standard error until a write reports the stream closed; a
 * process-wide flag then turns later calls into silent no-ops.
 */
#include "vistral_hal/aviso.hpp"

#include <atomic>

#include "plat/sys/diag.hpp"

namespace vistral_hal::aviso {

namespace {
std::atomic<bool> enmudecido_flag{false};
}  // namespace

void escribir(std::string_view linea) {
  if (enmudecido_flag.load()) return;
  if (plat::sys::write_line(plat::sys::Stream::Err, linea) == plat::sys::WriteStatus::Closed)
    enmudecido_flag.exchange(true);
}

bool enmudecido() {
  return enmudecido_flag.load();
}

}  // namespace vistral_hal::aviso
