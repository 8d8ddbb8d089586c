// The runtime's switch parsers on arbitrary bytes: no crash, and what they accept agrees with the
// C library's own reading of the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "vistral_ui/switches.hpp"

namespace sw = vistral_ui::switches;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string_view view = text;

  if (std::optional<std::uint64_t> n = sw::leer_entero(view)) {
    // One leading plus is dropped before the comparison, so "+42" is compared as "42".
    std::string_view digitos = view.starts_with('+') ? view.substr(1) : view;
    std::string copia(digitos);
    // strtoull saturates at its maximum on overflow, so a parser that accepted a wrapped value
    // would disagree here. Texts the parser rejects are not compared.
    if (*n != std::strtoull(copia.c_str(), nullptr, 10)) __builtin_trap();
  }

  // strtod skips leading white space, reads hexadecimal and stops at a zero byte, so texts with
  // any of these are left out of the comparison.
  const bool sin_blancos_ni_hex = view.find_first_of(" \t\n\v\f\r") == std::string_view::npos &&
                                  view.find_first_of("xX") == std::string_view::npos &&
                                  view.find('\0') == std::string_view::npos;
  if (std::optional<double> f = sw::leer_float(view); f && sin_blancos_ni_hex) {
    const double c = std::strtod(text.c_str(), nullptr);
    // NaN is unequal to itself, so the two results must first agree on being NaN, and values are
    // compared only when they are numbers.
    if (std::isnan(*f) != std::isnan(c) || (!std::isnan(c) && *f != c)) __builtin_trap();
  }

  (void)sw::periodo(view, 60);
  (void)sw::umbral(view, 100.0);
  (void)sw::salvo_apagado(view);
  (void)sw::salvo_cero(view);
  (void)sw::si_valido(view);
  (void)sw::escritorio_aplica_rueda(view);
  return 0;
}
