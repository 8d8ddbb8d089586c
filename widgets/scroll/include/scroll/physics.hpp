// physics: the rest of the scroll arithmetic (kinetic flings, pull-to-act progress, the thumb's
// geometry and auto-hide, collapsing headers, easing to a target), the shared cells through which
// a painted pane reports its visible size to the next frame, and the scroll bar palette. All
// functions are pure, in logical pixels and seconds; the caller keeps offsets and timers.
//
//   auto [v, moved] = scroll::fling_step(s.velocity, dt, 0.1f);
//   s.offset = scroll::clamp_offset(s.offset + moved, content, s.alto.px());
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "plat/vector/brush.hpp"

namespace scroll {

struct Fling {
  float velocity = 0.f;
  float distance = 0.f;
};
// Velocity v decayed over dt, d being what is left after one second (clamped to 1e-6..1), and the
// distance covered meanwhile (the integral of the decaying velocity).
Fling fling_step(float v, float dt, float d);

// pull / threshold clamped to 0..1; 0 for a threshold of 0 or less.
float pull_progress(float pull, float threshold);

struct Thumb {
  float length = 0.f;
  float offset = 0.f;  // along the track
  float ratio = 0.f;   // content scrolled per pixel of thumb movement
};
// The thumb for a viewport over content: at least min(28, viewport) long; the whole viewport
// with ratio 0 when everything is visible.
Thumb thumb_geometry(float offset, float content, float viewport);

// The header shrinking one pixel per pixel scrolled, from `full` down to `minimum`; a minimum
// above `full` wins.
float collapsed_height(float scroll, float full, float minimum);
// How far the header has collapsed, 0..1; 1 when it cannot collapse.
float collapse_fraction(float scroll, float full, float minimum);

// 1 up to 1.2 s after the last scroll, then fading linearly to 0 at 1.6 s.
float thumb_autohide_alpha(float seconds);

// One frame of easing towards the target by `factor` (clamped to 0..1), landing exactly on it
// once less than half a pixel away.
float approach(float current, float target, float factor);

// A shared f32 cell: copies share it, it holds 0 when made, and a negative or NaN write stores 0.
class AltoVisible {
 public:
  AltoVisible() : bits_(std::make_shared<std::atomic<std::uint32_t>>(0u)) {}
  float px() const;
  void escribir(float height) const;
  bool same_as(const AltoVisible& other) const { return bits_ == other.bits_; }

 private:
  std::shared_ptr<std::atomic<std::uint32_t>> bits_;
};

// Two such cells: the visible width and height.
class TamanoVisible {
 public:
  std::pair<float, float> px() const { return {width_.px(), height_.px()}; }
  void escribir(float width, float height) const {
    width_.escribir(width);
    height_.escribir(height);
  }

 private:
  AltoVisible width_;
  AltoVisible height_;
};

struct ScrollPalette {
  plat::vector::Color track{0x12 / 255.f, 0x16 / 255.f, 0x1e / 255.f, 1.f};
  plat::vector::Color thumb{0x2e / 255.f, 0x36 / 255.f, 0x46 / 255.f, 1.f};
  plat::vector::Color thumb_active{0x6e / 255.f, 0x8c / 255.f, 0xdc / 255.f, 1.f};
  float thickness = 10.f;
  float extent = 48.f;
  float alpha = 0.55f;
};

}  // namespace scroll
