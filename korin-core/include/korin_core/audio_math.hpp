// Sound formulas shared by what renders a score and what analyses audio, written once so each
// gives the same floats wherever it is used.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace korin_core {

// Constant-power (left, right) gains of a pan position, clamped to −1 (left) .. +1 (right).
inline std::pair<float, float> constant_power_pan(float pan) {
  const float theta = (std::clamp(pan, -1.f, 1.f) + 1.f) * (std::numbers::pi_v<float> / 4.f);
  return {std::cos(theta), std::sin(theta)};
}

// Smoothing factor of a one-pole low-pass: (1/sr) / (1/(2π · cutoff) + 1/sr).
inline float lowpass_alpha(float cutoff_hz, std::uint32_t sample_rate) {
  const float dt = 1.f / static_cast<float>(sample_rate);
  const float rc = 1.f / (2.f * std::numbers::pi_v<float> * cutoff_hz);
  return dt / (rc + dt);
}

}  // namespace korin_core
