/*
 * Names the snap modes, cycles through them and rounds a position to the grid of a mode. The range
 * check in known() guards both the name table and the cycle, while snapped() takes its step from
 * snap_grid(), where no value means no rounding.
 */
#include "korin_editor_core/snap.hpp"

#include <array>

#include "plat/num.hpp"

namespace korin_editor_core {

namespace {

constexpr std::array<std::string_view, kSnapModeCount> kNames = {"free", "1/1", "1/2",
                                                                 "1/4",  "1/8", "1/8t"};

bool known(SnapMode mode) {
  return static_cast<int>(mode) < kSnapModeCount;
}

}  // namespace

std::string_view snap_name(SnapMode mode) {
  return known(mode) ? kNames[static_cast<std::size_t>(mode)] : "?";
}

std::optional<float> snap_grid(SnapMode mode) {
  switch (mode) {
    case SnapMode::Free:
      return std::nullopt;
    case SnapMode::Beat:
      return 1.f;
    case SnapMode::Half:
      return 0.5f;
    case SnapMode::Quarter:
      return 0.25f;
    case SnapMode::Eighth:
      return 0.125f;
    case SnapMode::Triplet:
      return 1.f / 3.f;
  }
  return std::nullopt;
}

SnapMode next_snap(SnapMode mode) {
  if (!known(mode)) return SnapMode::Free;
  // The remainder takes the last mode back to the one with value 0.
  return static_cast<SnapMode>((static_cast<int>(mode) + 1) % kSnapModeCount);
}

float snapped(float x, SnapMode mode) {
  const auto grid = snap_grid(mode);
  // With Half, 1.3 / 0.5 = 2.6 rounds to 3 and gives 1.5.
  const float out = grid ? plat::num::round_half_away(x / *grid) * *grid : x;
  // A result of -0 equals 0 and is replaced by +0, because same_score tells the two zeros apart.
  return out == 0.f ? 0.f : out;
}

}  // namespace korin_editor_core
