// Colour drift: the palette's hue wanders with the clock while the machine runs on mains power,
// one step of a 720-step cycle at a time; while the accent follows the gradient, the drift
// follows the gradient's rotation instead. A change of step tells the drawing code to recolour.
//
// Steps: 0..719 in the cycle; 100000 ± 71 in gradient mode (100000 plus twice the rounded angle),
// so switching modes always changes the step.
#pragma once

#include <cstdint>
#include <optional>

#include "vesk_config/platform.hpp"

namespace vesk_config {

struct VeskConfig;

// The cycle step of `seconds` when one swing takes `hours` (0 counts as 1): P / 720 s per step.
std::uint32_t paso_de_deriva(std::uint64_t seconds, std::uint32_t hours);

// The rotation at `gradiente` gradient seconds: three slow sines, at most 35.74° either way,
// rounded to the half degree.
float giro_del_gradiente(double gradiente);
// At the platform's gradient clock, unrounded and rounded; the last under the loaded
// configuration. None of them looks at `theme_drift` or the power supply.
float giro_continuo_con(const VeskConfig& config, const Platform& platform = system_platform());
float giro_del_gradiente_con(const VeskConfig& config,
                             const Platform& platform = system_platform());
float giro_del_gradiente_ahora(const Platform& platform = system_platform());

// The current step, or none while `theme_drift` is off, off mains power, or before the epoch.
std::optional<std::uint32_t> paso_de_deriva_ahora(const VeskConfig& config,
                                                  const Platform& platform = system_platform());
// Whether the step moved since the last call on this platform; the first step is only noted.
bool deriva_paso_nuevo(const VeskConfig& config, const Platform& platform = system_platform());

// No battery, or a mains supply online; true where the power-supply folder cannot be listed.
bool en_corriente_ahora(const Platform& platform = system_platform());
// en_corriente_ahora, kept for 10 s of the platform's monotonic clock.
bool en_corriente(const Platform& platform = system_platform());

}  // namespace vesk_config
