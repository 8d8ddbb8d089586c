// rico: caret style for text fields that animate their caret: when it blinks, how it chases a
// new position, and a diagnostic log of box widths that will not settle. The owner decides when
// to call these (per frame, on a width change); nothing in the toolkit calls them.
//
//   CaretEstilo e{.blink_delay_ms = 500, .blink_half_ms = 400, .blink = true};
//   e.visible_en(now_ms, campo.actividad_ms());
//   auto [x, y, moving] = perseguir(tx, ty, cx, cy, false, dt, e, false);
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "plat/sys/env.hpp"

namespace text_input::rico {

struct CaretEstilo {
  std::uint64_t blink_delay_ms = 0;  // visible this long after the last activity
  std::uint64_t blink_half_ms = 0;   // one visible or hidden phase (0 counts as 1)
  float chase_tau_far = 0.f;         // time constant of long moves, in frame-time units
  float chase_far_px = 0.f;          // distance from which chase_tau_far applies (at least 1)
  float chase_tau_near = 0.f;        // time constant of a move of 0 px
  bool blink = false;
  bool chase = false;

  // Visible while blinking is off, during the delay after the activity, then in even phases.
  bool visible_en(std::uint64_t now_ms, std::uint64_t activity_ms) const;
};

struct Persecucion {
  double x = 0.0;
  double y = 0.0;
  bool moving = false;
};

// One frame of the caret eased towards its target, at most half the remaining distance; it jumps
// on a row change (|dy| > 0.5), with snap, with chase off, or (without force) when |dx| < 0.5.
Persecucion perseguir(double target_x, double target_y, double x, double y, bool force, float dt,
                      const CaretEstilo& style, bool snap);

// Where unstable widths are logged: the directory (none: nothing is written) and the count of
// reports so far, which numbers the lines and stops them after 200.
struct RegistroInestable {
  std::optional<std::filesystem::path> runtime_dir;
  std::atomic<std::uint64_t>* veces = nullptr;
};

// The process's log: "vistral-input-jitter.log" in the runtime directory `env` names (none
// without one), counted by the process-wide VECES.
RegistroInestable registro_de(const plat::sys::Env& env);

// A width that moved by 1 px or more from a real one (previous > 1) appends
// "#n ancho 120.0 -> 121.0" for the first 200 reports. The file is opened for each line without
// following a link at its place and created private to the user; every error is ignored.
void avisar_ancho_inestable(float previous, float nuevo);
void avisar_ancho_inestable(float previous, float nuevo, const RegistroInestable& registro);

}  // namespace text_input::rico
