// How much of a piece the analysis reads: at most two hours at its tempo, the tempo clamped to
// 1..1000 BPM for this bound only (NaN read as 1). A note at beat 1e9 in an imported score would
// otherwise walk hundreds of millions of windows and allocate billions of groove flags.
#pragma once

#include <cmath>

namespace korin_escucha::detail {

inline constexpr float kMaxSeconds = 7200.f;

inline float max_beats(float bpm) {
  const float clamped = std::isnan(bpm) ? 1.f : std::fmin(std::fmax(bpm, 1.f), 1000.f);
  return kMaxSeconds / 60.f * clamped;
}

}  // namespace korin_escucha::detail
