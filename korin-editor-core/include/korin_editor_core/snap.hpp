// The time grid that entered, moved and resized notes follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korin_editor_core {

// In cycle order.
enum class SnapMode : std::uint8_t { Free, Beat, Half, Quarter, Eighth, Triplet };

inline constexpr int kSnapModeCount = 6;

// "free", "1/1", "1/2", "1/4", "1/8", "1/8t"; "?" for a value outside the enumeration.
std::string_view snap_name(SnapMode mode);

// Beats per step: 1, 0.5, 0.25, 0.125, the float nearest 1/3; none for Free.
std::optional<float> snap_grid(SnapMode mode);

// The next mode in cycle order, Triplet back to Free.
SnapMode next_snap(SnapMode mode);

// round(x / grid) × grid with halves away from zero, in f32; x itself for Free. A zero result
// is +0, never −0.
float snapped(float x, SnapMode mode);

}  // namespace korin_editor_core
