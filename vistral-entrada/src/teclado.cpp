/*
 * Formats the modifier flags as one line of text, in fixed order, each spelled true or false.
 */
#include "vistral_entrada/teclado.hpp"

namespace vistral_entrada {

std::string debug_text(const Modifiers& m) {
  const auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string("Modifiers { shift: ") + b(m.shift) + ", ctrl: " + b(m.ctrl) +
         ", alt: " + b(m.alt) + ", meta: " + b(m.meta) + " }";
}

}  // namespace vistral_entrada
