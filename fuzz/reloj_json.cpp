// The recording-clock file reader on arbitrary bytes. A file it accepts is written and read back
// equal, and written again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plat/json.hpp"
#include "vesk_config/reloj.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vesk_config::RelojDeGrabacion;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // leer_reloj turns every failure into the empty clock; the typed read tells them apart.
  const auto reloj = plat::json::from_text<RelojDeGrabacion>(text);
  check(vesk_config::leer_reloj(text) == (reloj ? *reloj : RelojDeGrabacion{}));
  if (!reloj) return 0;
  const std::string written = vesk_config::escribir_reloj(*reloj);
  const auto back = plat::json::from_text<RelojDeGrabacion>(written);
  check(back && *back == *reloj);
  check(vesk_config::escribir_reloj(*back) == written);
  return 0;
}
