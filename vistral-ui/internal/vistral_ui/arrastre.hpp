// The pure parts of a drag: the spring-loaded drop target's timer and the release velocity.
//
//   if (auto t = paso_del_resorte(drag.spring, target, now)) abrir(*t);   // once per hover
//   auto [vx, vy] = compute_drag_velocity(drag.samples, now);             // px/s, last 100 ms
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

// Hovering one drop target this long opens it.
inline constexpr std::chrono::nanoseconds kResorte = std::chrono::milliseconds(550);
// The release velocity reads the samples of this window before the release.
inline constexpr std::chrono::nanoseconds kVentanaVelocidad = std::chrono::milliseconds(100);

// One pointer move's step of the timer: `target` is the drop target under the pointer. The
// target that opens now, at most once per continuous hover.
std::optional<std::size_t> paso_del_resorte(SpringTimer& timer, std::optional<std::size_t> target,
                                            std::chrono::steady_clock::time_point now);

struct Velocidad {
  float vx = 0.f;
  float vy = 0.f;
  bool operator==(const Velocidad&) const = default;
};

// Pixels per second over the samples of the last 100 ms, timed up to `now` (so a pause before
// the release slows it); (0, 0) without such samples or over less than a millisecond.
Velocidad compute_drag_velocity(std::span<const DragSample> samples,
                                std::chrono::steady_clock::time_point now);

// Keeps the newest `kDragSamples` after adding one.
void anotar_muestra(std::vector<DragSample>& samples, DragSample sample);

}  // namespace vistral_ui
