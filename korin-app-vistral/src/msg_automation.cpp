/*
 * Finds the automation dot or curve of a track that lies under a pointer position. Both tests turn
 * beats and values into pixels with the same lane geometry, so the pointer and the lane must be
 * given in one coordinate space. Volume is tried before pan, so it wins where the two overlap.
 */
#include "korin_app_vistral/msg_automation.hpp"

#include <algorithm>
#include <cmath>

namespace korin_app_vistral::msg {

namespace {

namespace geo = korin_app::geometry;

geo::LaneRange range_of(bool volume) {
  return volume ? geo::kVolumeRange : geo::kPanRange;
}

}  // namespace

std::optional<AutomationDotHit> hit_test_automation_dot(const korin_core::Track& track,
                                                        std::size_t track_index, float x, float y,
                                                        float lane_left, float lane_top,
                                                        float lane_height, float px_per_beat) {
  // Comparing squared distances avoids a square root; a pointer exactly on the radius still counts
  // as a hit.
  const float reach2 = geo::kPointRadius * geo::kPointRadius;
  for (const bool volume : {true, false}) {
    const auto& lane = volume ? track.volume_automation : track.pan_automation;
    if (!lane) continue;
    // The first point within reach is returned, not the nearest one, so overlapping dots resolve
    // to the lower index. There is no test against the lane's bounds, so a dot on the edge can
    // also be hit from outside.
    for (std::size_t i = 0; i < lane->points.size(); ++i) {
      const korin_core::AutomationPoint& p = lane->points[i];
      const float dx = x - (lane_left + p.beat * px_per_beat);
      const float dy = y - geo::lane_y(p.value, range_of(volume), lane_top, lane_height);
      if (dx * dx + dy * dy <= reach2)
        return AutomationDotHit{track_index, i, p.beat, p.value, volume};
    }
  }
  return std::nullopt;
}

std::optional<AutomationLineHit> hit_test_automation_line(const korin_core::Track& track, float x,
                                                          float y, float lane_left, float lane_top,
                                                          float lane_width, float lane_height,
                                                          float px_per_beat) {
  // Written as negated ranges so that a NaN coordinate is rejected too; the edges themselves are
  // inside.
  if (!(lane_left <= x && x <= lane_left + lane_width)) return std::nullopt;
  if (!(lane_top <= y && y <= lane_top + lane_height)) return std::nullopt;
  // Needs a non-zero px_per_beat. With the lane starting at 100 and 40 pixels to a beat, x 180 is
  // beat 2.
  const float beat = std::max((x - lane_left) / px_per_beat, 0.f);
  for (const bool volume : {true, false}) {
    const auto& lane = volume ? track.volume_automation : track.pan_automation;
    if (!lane || lane->points.empty()) continue;
    const float value = lane->value_at(beat, volume ? track.volume : track.pan);
    // Measures only the vertical gap at this beat, so a steep stretch of the curve has a narrower
    // reach sideways.
    if (std::fabs(y - geo::lane_y(value, range_of(volume), lane_top, lane_height)) <=
        geo::kCurveReach)
      return AutomationLineHit{beat, volume, value};
  }
  return std::nullopt;
}

}  // namespace korin_app_vistral::msg
