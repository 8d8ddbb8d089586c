// The wheel: where a movement comes from, the user's direction policy (kept in two process-wide
// flags that the configuration watcher writes while the UI thread reads them), and stepping
// through a list of items.
//
//   fijar_politica_rueda(/*raton=*/true, /*touchpad=*/false);
//   politica_rueda().mouse_natural;                    // true
//   destino_diente(ToothStep::Next{}, 4, 5);   // 0: wraps around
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
enum class FuenteRueda : std::uint8_t { Mouse, Touchpad };

struct SentidoRueda {
  enum Value : std::uint8_t { Classic, Natural };
  Value value = Classic;

  // The direction words, matched exactly: no trimming, case kept.
  static std::optional<SentidoRueda> desde_id(std::string_view word);
  bool operator==(const SentidoRueda&) const = default;
};

// Natural direction per source.
struct PoliticaRueda {
  bool mouse_natural = false;
  bool touchpad_natural = false;
  bool operator==(const PoliticaRueda&) const = default;
};

// The process's policy; both flags false until set.
PoliticaRueda politica_rueda();
void fijar_politica_rueda(bool mouse_natural, bool touchpad_natural);

// Moving through n items.
struct ToothStep {
  struct Next {};
  struct Previous {};
  struct GoTo {
    std::size_t index;
  };
  struct Last {};
};
using ToothAction =
    std::variant<ToothStep::Next, ToothStep::Previous, ToothStep::GoTo, ToothStep::Last>;

// The index the action leads to from `current` among `n` items: next and previous wrap around,
// a jump past the end lands on the last item; none when there are no items.
std::optional<std::size_t> destino_diente(ToothAction action, std::size_t current, std::size_t n);

}  // namespace vistral_entrada
