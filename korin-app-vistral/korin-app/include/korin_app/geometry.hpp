// Piano-roll canvas geometry shared by the update, the main view and the painter.
#pragma once

#include <cstddef>

namespace korin_app::geometry {

// An automation point found under the pointer: the caller's track, the point's index in its lane,
// the point as stored, and which lane (true: volume, false: pan).
struct AutomationDotHit {
  std::size_t track = 0;
  std::size_t point = 0;
  float beat = 0.f;
  float value = 0.f;
  bool volume_lane = true;

  bool operator==(const AutomationDotHit&) const = default;
};

}  // namespace korin_app::geometry
