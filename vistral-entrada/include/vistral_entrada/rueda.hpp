// The wheel: where a movement comes from, the user's direction policy (kept in two process-wide
// flags that the configuration watcher writes while the UI thread reads them), and stepping
// through a list of items.
//
//   fijar_politica_rueda(/*raton=*/true, /*touchpad=*/false);
//   politica_rueda().raton_natural;                    // true
//   destino_diente(AccionDiente::Siguiente{}, 4, 5);   // 0: wraps around
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace vistral_entrada {

// One wheel movement as the window library reports it.
struct WheelDelta {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const WheelDelta&) const = default;
};

// Mouse wheels report line steps, touchpads pixels.
enum class FuenteRueda : std::uint8_t { Raton, Touchpad };

struct SentidoRueda {
  enum Valor : std::uint8_t { Clasico, Natural };
  Valor valor = Clasico;

  // The direction words, matched exactly: no trimming, case kept.
  static std::optional<SentidoRueda> desde_id(std::string_view word);
  bool operator==(const SentidoRueda&) const = default;
};

// Natural direction per source.
struct PoliticaRueda {
  bool raton_natural = false;
  bool touchpad_natural = false;
  bool operator==(const PoliticaRueda&) const = default;
};

// The process's policy; both flags false until set.
PoliticaRueda politica_rueda();
void fijar_politica_rueda(bool raton_natural, bool touchpad_natural);

// Moving through n items.
struct AccionDiente {
  struct Siguiente {};
  struct Anterior {};
  struct Ir {
    std::size_t indice;
  };
  struct Ultimo {};
};
using Diente = std::variant<AccionDiente::Siguiente, AccionDiente::Anterior, AccionDiente::Ir,
                            AccionDiente::Ultimo>;

// The index the action leads to from `actual` among `n` items: next and previous wrap around,
// a jump past the end lands on the last item; none when there are no items.
std::optional<std::size_t> destino_diente(Diente accion, std::size_t actual, std::size_t n);

}  // namespace vistral_entrada
