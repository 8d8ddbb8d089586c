// What a press on the active track's automation plots hits: a point of its volume or pan lane,
// or the curve between them. The update hands the grid's rectangle as the lane; a lane keeps
// 6 px free at its top and bottom, volume 0..1.5 and pan −1..1 run from its bottom up. Pure and
// allocation-free, like the canvas geometry they go with (korin_app/geometry.hpp).
//
//   if (auto dot = msg::hit_test_automation_dot(track, i, x, y, g.origin_x, g.origin_y,
//                                                g.height, g.px_per_beat))
//     dot->volume_lane;                     // which lane's point dot->point is
//   msg::hit_test_automation_line(track, x, y, g.origin_x, g.origin_y, g.width, g.height,
//                                 g.px_per_beat);  // {beat, volume_lane, value} on a curve
#pragma once

#include <cstddef>
#include <optional>

#include "korin_app/geometry.hpp"
#include "korin_core/score.hpp"

namespace korin_app_vistral::msg {

using korin_app::geometry::AutomationDotHit;

// A press on an automation curve: the beat under the pointer, the lane and its value there.
struct AutomationLineHit {
  float beat = 0.f;
  bool volume_lane = true;
  float value = 0.f;

  bool operator==(const AutomationLineHit&) const = default;
};

// The first point within 7 px of (x, y): the volume lane's points in order, then the pan
// lane's. Values beyond a plot's range are drawn, and found, at its edge.
std::optional<AutomationDotHit> hit_test_automation_dot(const korin_core::Track& track,
                                                        std::size_t track_index, float x, float y,
                                                        float lane_left, float lane_top,
                                                        float lane_height, float px_per_beat);

// The curve within 5 px above or below (x, y), volume before pan; none outside the lane (its
// edges inside) or on a lane without points.
std::optional<AutomationLineHit> hit_test_automation_line(const korin_core::Track& track, float x,
                                                          float y, float lane_left, float lane_top,
                                                          float lane_width, float lane_height,
                                                          float px_per_beat);

}  // namespace korin_app_vistral::msg
