/*
 * Computes how scrollable panes move and how their parts are drawn: fling decay, pull progress,
 * thumb size and place, a collapsing header, and eased movement. The free functions keep nothing
 * between calls, so the caller passes in the current values and stores the results. The last two
 * methods read and write a height held as float bits in an atomic.
 */
#include "scroll/physics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace scroll {

Fling fling_step(float v, float dt, float d) {
  const float decay = std::clamp(d, 0.000001f, 1.f);
  const float f = std::pow(decay, std::max(dt, 0.f));
  // The distance is the integral of v × decay^t over dt. ln(1) is 0, so a decay next to 1 takes
  // the constant-speed branch instead. v = 1000, dt = 0.016 and decay 0.1 give f = 0.9638 and a
  // distance of 15.71.
  const float distance =
      std::abs(decay - 1.f) < 0.000001f ? v * dt : v * (f - 1.f) / std::log(decay);
  return {v * f, distance};
}

float pull_progress(float pull, float threshold) {
  if (!(threshold > 0.f)) return 0.f;
  return std::clamp(pull / threshold, 0.f, 1.f);
}

Thumb thumb_geometry(float offset, float content, float viewport) {
  const float max_scroll = std::max(content - viewport, 0.f);
  if (!(content > 0.f) || max_scroll == 0.f) return {viewport, 0.f, 0.f};
  const float m = std::min(28.f, viewport);
  const float q = std::min(std::max(viewport / content, 0.f), 1.f);
  // max before min: a negative viewport makes m > viewport, and no clamp runs with lo > hi.
  const float length = std::min(std::max(q * viewport, m), std::max(viewport, m));
  const float track = std::max(viewport - length, 0.f);
  const float p = std::min(std::max(offset / max_scroll, 0.f), 1.f);
  // The ratio is content pixels per pixel of thumb travel. Content 1000 over a viewport of 200
  // gives a 40 px thumb, 160 px of track and 800 / 160 = 5.
  return {length, p * track, track > 0.f ? max_scroll / track : 0.f};
}

float collapsed_height(float scroll, float full, float minimum) {
  // A minimum above the full height wins, as the layout lets a minimum size win.
  return std::max(std::min(full - std::max(scroll, 0.f), full), minimum);
}

float collapse_fraction(float scroll, float full, float minimum) {
  const float range = std::max(full - minimum, 0.f);
  if (range == 0.f) return 1.f;
  return std::min(std::max(scroll, 0.f) / range, 1.f);
}

float thumb_autohide_alpha(float seconds) {
  if (seconds <= 1.2f) return 1.f;
  return std::clamp(1.f - (seconds - 1.2f) / 0.4f, 0.f, 1.f);
}

float approach(float current, float target, float factor) {
  const float k = std::clamp(factor, 0.f, 1.f);
  const float next = current + (target - current) * k;
  // Each step covers only a share of the gap, so without this landing the value would creep
  // towards the target.
  return std::abs(target - next) < 0.5f ? target : next;
}

float AltoVisible::px() const {
  return std::bit_cast<float>(bits_->load(std::memory_order_relaxed));
}

// It can be const because it writes through bits_ and leaves the object itself unchanged.
void AltoVisible::escribir(float height) const {
  const float v = height > 0.f ? height : 0.f;  // NaN fails the test too
  bits_->store(std::bit_cast<std::uint32_t>(v), std::memory_order_relaxed);
}

}  // namespace scroll
