#include "vistral_entrada/rueda.hpp"

#include <array>
#include <atomic>

namespace vistral_entrada {

namespace {

// Written by the configuration watcher's thread, read by the UI thread; the two need no order
// between them.
std::atomic<bool> raton_natural_flag{false};
std::atomic<bool> touchpad_natural_flag{false};

template <class... Ts>
struct Casos : Ts... {
  using Ts::operator()...;
};

}  // namespace

std::optional<SentidoRueda> SentidoRueda::desde_id(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kClasico = {"clasico", "clásico", "directo",
                                                               "no-reverso", "no_reverso"};
  static constexpr std::array<std::string_view, 4> kNatural = {"natural", "reverso", "invertido",
                                                               "invertida"};
  for (std::string_view w : kClasico)
    if (word == w) return SentidoRueda{Clasico};
  for (std::string_view w : kNatural)
    if (word == w) return SentidoRueda{Natural};
  return std::nullopt;
}

PoliticaRueda politica_rueda() {
  return {raton_natural_flag.load(std::memory_order_relaxed),
          touchpad_natural_flag.load(std::memory_order_relaxed)};
}

void fijar_politica_rueda(bool raton_natural, bool touchpad_natural) {
  raton_natural_flag.store(raton_natural, std::memory_order_relaxed);
  touchpad_natural_flag.store(touchpad_natural, std::memory_order_relaxed);
}

std::optional<std::size_t> destino_diente(Diente accion, std::size_t actual, std::size_t n) {
  if (n == 0) return std::nullopt;
  // Reduced first, so an index near the top of the range cannot wrap the sum.
  const std::size_t aqui = actual % n;
  return std::visit(Casos{
                        [&](AccionDiente::Siguiente) { return (aqui + 1) % n; },
                        [&](AccionDiente::Anterior) { return (aqui + n - 1) % n; },
                        [&](AccionDiente::Ir ir) { return ir.indice < n ? ir.indice : n - 1; },
                        [&](AccionDiente::Ultimo) { return n - 1; },
                    },
                    accion);
}

}  // namespace vistral_entrada
