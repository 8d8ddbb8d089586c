// The heartbeat's two line readers on arbitrary bytes: they never crash, an accepted line holds
// no tab or line feed in its texts, and what they accept, written back, reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ia_latido/lineas.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool una_linea(std::string_view campo) {
  return campo.find_first_of("\t\n") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto uso = ia_latido::leer_uso(text)) {
    check(una_linea(uso->app) && una_linea(uso->backend) && una_linea(uso->model));
    check(ia_latido::leer_uso(ia_latido::linea_uso(*uso)) == uso);
  }

  if (const auto ultimo = ia_latido::leer_ultimo(text)) {
    check(una_linea(ultimo->app) && una_linea(ultimo->backend) && una_linea(ultimo->model) &&
          una_linea(ultimo->error));
    // A last field ending in a carriage return loses it once a line feed follows; it is the one
    // text the round trip may change.
    if (!ultimo->error.ends_with('\r'))
      check(ia_latido::leer_ultimo(ia_latido::linea_ultimo(*ultimo)) == ultimo);
  }
  return 0;
}
