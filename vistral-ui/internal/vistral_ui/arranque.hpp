// Start-up and present routines of the primary window: the milestones behind VISTRAL_TIMING,
// the present switches, and the one-line error printer of the frame.
//
//   timing_hito("resumed:entrada");       // "[vistral-timing] resumed:entrada epoch_ms=…"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/sys/clock.hpp"
#include "plat/window/event_loop.hpp"

namespace vistral_ui {

// The window the runtime opens before its state exists.
inline constexpr plat::window::Size kTamInicial{1200, 640};  // logical pixels

// The milestone line for `label` at wall time `ahora`: whole milliseconds since 1970, 0 before.
std::string linea_hito(std::string_view label, plat::sys::WallClock::result_type ahora);
// Prints the milestone when VISTRAL_TIMING is set (to anything), reading it afresh each time.
void timing_hito(std::string_view label,
                 const plat::sys::WallClock& wall = plat::sys::system_wall_clock());
// "primer-present" on the first call of the process only; the first call consumes the guard
// even when VISTRAL_TIMING is unset.
void timing_primer_present(const plat::sys::WallClock& wall = plat::sys::system_wall_clock());

// The window library's pre-present notification for `window`, when VISTRAL_FRAME_CALLBACK is
// on; called right before every present.
void notificar_present(plat::window::ActiveLoop& loop, plat::window::WindowId window);
// VISTRAL_VSYNC_FRAMES: off, presents are not paced to the display's refresh.
bool modo_vsync_activo();

// One diagnostic line.
void aviso_error(std::string_view texto);

}  // namespace vistral_ui
