// The chord screen's reducer: one `Accion` applied to the screen's `Estado`, answering what the
// update must do next. Pure and total: an index that names nothing makes the action a no-op.
// The music itself (voicings, cadences, borrowed chords, patterns, rendering) is korin_acordes'.
//
//   acordes::Reaccion r = acordes::aplicar(model.acordes, {acordes::Accion::Seleccionar{2}});
//   r == acordes::Reaccion{acordes::Reaccion::Oir{2}};        // audition slot 2
//   model.status = model.acordes.resumen();  // "C mayor · Rasgueo pop · 100 bpm · C G Am F"
//   std::optional<korin_core::Score> blip = acordes::blip_de_ranura(model.acordes, 2);
#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_core/score.hpp"

namespace korin_app_vistral::acordes {

// What the update does after an action, in tag order.
struct Reaccion {
  struct Ninguna {  // 0: refresh the status line
    bool operator==(const Ninguna&) const = default;
  };
  struct Oir {  // 1: audition this slot (when it is one)
    std::size_t ranura{};
    bool operator==(const Oir&) const = default;
  };
  struct Loop {  // 2: start or stop the song's loop
    bool operator==(const Loop&) const = default;
  };
  struct PianoRoll {  // 3: open the song as a new project
    bool operator==(const PianoRoll&) const = default;
  };

  std::variant<Ninguna, Oir, Loop, PianoRoll> v;

  bool operator==(const Reaccion&) const = default;
};

// Applies one action. Operations on the selected slot need `ranura_sel` below the slot count;
// pattern edits first make the selected pattern a user pattern (copying a factory one); every
// clamp takes its lower bound first, and a value that is not a number ends at that bound.
Reaccion aplicar(Estado& estado, const Accion& accion);

// A quick upward strum of slot `ranura`: its voices 0.03 beat apart, 1 beat each, velocity 96,
// on one track "Acordes" at 120 BPM. None past the slots or for a slot with no voice.
std::optional<korin_core::Score> blip_de_ranura(const Estado& estado, std::size_t ranura);

}  // namespace korin_app_vistral::acordes
