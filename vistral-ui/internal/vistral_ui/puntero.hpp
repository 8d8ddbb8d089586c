// The pointer of the main window: touch as the left button, pointer motion (gesture
// cancellation, hover and its pointer icon, selection and drag steps, pointer-move handlers),
// wheel steps and pinch and rotation gestures. Called by the runtime's event routing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "plat/window/events.hpp"
#include "vistral_entrada/rueda.hpp"
#include "vistral_ui/runtime.hpp"

namespace vistral_ui::puntero {

// The events a touch stands for while `activa` is the finger acting as the left button; the
// touch may take or give up that role. Fingers other than the active one give none.
std::vector<plat::window::WindowEvent> emular_toque(std::optional<std::uint64_t>& activa,
                                                    const plat::window::Touch& toque);

// A node's cursor byte as the window's pointer icon (no cursor: the default arrow).
plat::window::CursorIcon icono_de(std::uint8_t cursor);

// The primary state exists for all of these.
void puntero_movido(Runtime& rt, plat::window::ActiveLoop& loop, double x, double y);

// Wheel steps, (dx, dy) with dy > 0 toward the user: lines as they come, 20 pixels a step, both
// reversed for a source set to the natural direction.
std::pair<float, float> pasos_de_rueda(const plat::window::ScrollDelta& delta,
                                       vistral_entrada::PoliticaRueda politica);
void rueda(Runtime& rt, plat::window::ActiveLoop& loop, const plat::window::ScrollDelta& delta);

// A gesture event's phase and value; the neutral value (1 for a pinch, 0 for a rotation) where
// the phase carries none or the delta is not a finite number.
struct ValorGesto {
  vistral_compositor::GesturePhase fase;
  float valor = 0.f;
};
ValorGesto valor_de_pellizco(double delta, plat::window::TouchPhase fase);
ValorGesto valor_de_rotacion(float grados, plat::window::TouchPhase fase);
void gesto(Runtime& rt, plat::window::ActiveLoop& loop, bool rotacion, ValorGesto valor);

}  // namespace vistral_ui::puntero
