// A voice-like take for the voice and playback benchmarks: five harmonics, vibrato, a new note
// every half second, a breath of noise between notes. Deterministic.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace bench_take {

inline std::vector<float> sung_take(std::uint32_t rate, double seconds) {
  const auto n = static_cast<std::size_t>(seconds * rate);
  const double notes[] = {220.0, 247.0, 262.0, 294.0, 330.0, 294.0, 262.0, 247.0};
  std::vector<float> x(n);
  double phase = 0.0;
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto note = static_cast<std::size_t>(t * 2.0);
    const double within = t * 2.0 - static_cast<double>(note);
    // A little sharp, with a 5.5 Hz vibrato.
    const double hz =
        notes[note % 8] * 1.01 * (1.0 + 0.006 * std::sin(2 * std::numbers::pi * 5.5 * t));
    phase += 2 * std::numbers::pi * hz / rate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h)
      v += std::sin(h * phase) / h;
    if (within > 0.9) {  // breath between notes
      seed = seed * 1664525u + 1013904223u;
      v = 0.1 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
    }
    x[i] = static_cast<float>(0.4 * v);
  }
  return x;
}

}  // namespace bench_take
