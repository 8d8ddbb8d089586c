// Keys pressed as a person presses them, through SDL's queue and the window's own key path.
#include "guion.hpp"

namespace korin_guion {

// From the home cards to the overview with Escape, then Space plays and Space stops.
Guion teclas_reproduce() {
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          key("Space", " "),
          wait_until("playing", 20, [](const Model& m) { return m.playing; }),
          key("Space", " "),
          wait_until("stopped", 20, [](const Model& m) { return !m.playing; }),
          end()};
}

// Escape on the home cards shows the overview; Escape there quits, before the script's end.
Guion teclas_salida() {
  return {key("Escape"),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          key("Escape"), wait_ticks(100), end()};
}

}  // namespace korin_guion
