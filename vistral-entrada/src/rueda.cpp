/*
 * Turns configuration words into a wheel direction, holds two process-wide flags, and computes the
 * index a wheel action lands on. Only the flags outlive a call; one function stores them and
 * another reads them back as a pair. The index calculation works from its arguments alone.
 */
#include "vistral_entrada/rueda.hpp"

#include <array>
#include <atomic>

namespace vistral_entrada {

namespace {

// Written by the configuration watcher's thread, read by the UI thread; the two need no order
// between them.
std::atomic<bool> mouse_natural_flag{false};
std::atomic<bool> touchpad_natural_flag{false};

// Merges lambdas into one callable, so std::visit picks one by the alternative held.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

std::optional<SentidoRueda> SentidoRueda::desde_id(std::string_view word) {
  // Words are compared byte for byte, so the accented spelling needs its own entry.
  static constexpr std::array<std::string_view, 5> kClassic = {"clasico", "clásico", "directo",
                                                               "no-reverso", "no_reverso"};
  static constexpr std::array<std::string_view, 4> kNatural = {"natural", "reverso", "invertido",
                                                               "invertida"};
  for (std::string_view w : kClassic)
    if (word == w) return SentidoRueda{Classic};
  for (std::string_view w : kNatural)
    if (word == w) return SentidoRueda{Natural};
  return std::nullopt;
}

PoliticaRueda politica_rueda() {
  // Two separate loads: a call that overlaps fijar_politica_rueda can pair one new flag with one
  // old.
  return {mouse_natural_flag.load(std::memory_order_relaxed),
          touchpad_natural_flag.load(std::memory_order_relaxed)};
}

void fijar_politica_rueda(bool mouse_natural, bool touchpad_natural) {
  mouse_natural_flag.store(mouse_natural, std::memory_order_relaxed);
  touchpad_natural_flag.store(touchpad_natural, std::memory_order_relaxed);
}

std::optional<std::size_t> destino_diente(ToothAction action, std::size_t current, std::size_t n) {
  // Also keeps the % n and n - 1 below valid.
  if (n == 0) return std::nullopt;
  // Reduced first, so an index near the top of the range cannot wrap the sum.
  const std::size_t here = current % n;
  // Previous adds n before subtracting, so here 0 with n 5 gives 4, not an unsigned wrap. GoTo
  // clamps: index 9 gives 4.
  return std::visit(Overloaded{
                        [&](ToothStep::Next) { return (here + 1) % n; },
                        [&](ToothStep::Previous) { return (here + n - 1) % n; },
                        [&](ToothStep::GoTo go) { return go.index < n ? go.index : n - 1; },
                        [&](ToothStep::Last) { return n - 1; },
                    },
                    action);
}

}  // namespace vistral_entrada
