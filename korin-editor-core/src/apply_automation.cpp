// Commands on volume and pan automation lanes and on waveform edits.
#include <fmt/format.h>

#include <limits>
#include <optional>
#include <variant>

#include "apply_rules.hpp"
#include "apply_texts.hpp"
#include "plat/num/fixed.hpp"

namespace korin_editor_core::detail {

using korin_core::AutomationLane;
using korin_core::AutomationPoint;
using korin_core::Track;
using plat::num::Fixed;

namespace {

// The least gap a moved point keeps to its neighbours, so the lane stays in order.
constexpr float kNeighbourGap = 0.0001f;

// Returns the optional itself by reference, so callers can create the lane with emplace or drop it
// with reset on the track.
std::optional<AutomationLane>& lane_of(Track& t, bool volume_lane) {
  return volume_lane ? t.volume_automation : t.pan_automation;
}

const char* lane_name(bool volume_lane) {
  return volume_lane ? texts::kVolumeLane : texts::kPanLane;
}

// Into the lane's range: 0..1.5 for volume, −1..1 for pan.
float lane_value(bool volume_lane, float value) {
  return volume_lane ? clamped(value, 0.f, kMaxVolume) : clamped(value, -1.f, 1.f);
}

// Adds a point at max(beat, 0) with the track's static value; the number of points after.
std::optional<std::size_t> anchor(EditorState& s, bool volume_lane, float beat) {
  Track* t = track_at(s, s.active_track);
  if (!t || !finite(beat)) return std::nullopt;
  const float value = volume_lane ? t->volume : t->pan;
  // The static value is tested before the lane is created, so a refused command leaves no empty
  // lane behind.
  if (!finite(value)) return std::nullopt;
  auto& lane = lane_of(*t, volume_lane);
  if (!lane) lane.emplace();
  lane->add_point(at_least_zero(beat), value);
  return lane->points.size();
}

// Gain is the one operation with a factor, which has to be finite too. The others are read through
// their two ends alone, so a new operation with more fields needs its own branch here.
bool finite_op(const korin_core::WaveOp& op) {
  return std::visit(
      []<class Op>(const Op& o) {
        if constexpr (std::is_same_v<Op, korin_core::WaveOp::Gain>)
          return finite(o.from, o.to, o.factor);
        else
          return finite(o.from, o.to);
      },
      op.kind);
}

}  // namespace

Status run(EditorState& s, const EditCommand::AnchorVolumePoint& c) {
  // A count means that anchor found the active track, so the text below may use the same index on
  // the tracks.
  const auto points = anchor(s, true, c.beat);
  if (!points) return std::nullopt;
  return fmt::format(texts::kAnchorVolume, s.active_track, Fixed{c.beat}, *points,
                     Fixed{s.score.tracks[s.active_track].volume});
}

Status run(EditorState& s, const EditCommand::AnchorPanPoint& c) {
  const auto points = anchor(s, false, c.beat);
  if (!points) return std::nullopt;
  return fmt::format(texts::kAnchorPan, s.active_track, Fixed{c.beat}, *points,
                     Fixed{s.score.tracks[s.active_track].pan});
}

Status run(EditorState& s, const EditCommand::ClearAutomation&) {
  Track* t = track_at(s, s.active_track);
  // Presence is what counts, not points: a lane that is present but empty is still cleared and
  // reported.
  if (!t || (!t->volume_automation && !t->pan_automation)) return std::nullopt;
  t->volume_automation.reset();
  t->pan_automation.reset();
  return fmt::format(texts::kAutomationOff, s.active_track);
}

Status run(EditorState& s, const EditCommand::InsertAutomationPoint& c) {
  Track* t = track_at(s, c.track);
  if (!t || !finite(c.beat, c.value)) return std::nullopt;
  const float beat = at_least_zero(c.beat);
  const float value = lane_value(c.volume_lane, c.value);
  auto& lane = lane_of(*t, c.volume_lane);
  if (!lane) lane.emplace();
  // May overwrite the value of a point at practically the same beat instead of adding one, so the
  // count in the text can stay the same.
  lane->add_point(beat, value);
  return fmt::format(texts::kPointInserted, lane_name(c.volume_lane), c.track, Fixed{beat},
                     Fixed{value}, lane->points.size());
}

Status run(EditorState& s, const EditCommand::DeleteAutomationPoint& c) {
  Track* t = track_at(s, c.track);
  if (!t) return std::nullopt;
  auto& lane = lane_of(*t, c.volume_lane);
  if (!lane || c.point >= lane->points.size()) return std::nullopt;
  lane->points.erase(lane->points.begin() + static_cast<std::ptrdiff_t>(c.point));
  // Remembered before the reset, because afterwards there are no points to ask and the text still
  // has to say that the lane went.
  const bool lane_gone = lane->points.empty();
  if (lane_gone) lane.reset();
  return fmt::format(texts::kPointDeleted, lane_name(c.volume_lane), c.track, c.point,
                     lane_gone ? texts::kLaneOff : "");
}

Status run(EditorState& s, const EditCommand::MoveAutomationPoint& c) {
  Track* t = track_at(s, c.track);
  if (!t || !finite(c.beat, c.value)) return std::nullopt;
  auto& lane = lane_of(*t, c.volume_lane);
  if (!lane || c.point >= lane->points.size()) return std::nullopt;
  auto& points = lane->points;
  const std::size_t i = c.point;
  // Held between its neighbours, so the lane stays ordered without re-sorting; neighbours
  // closer than two gaps pin the point to the lower bound.
  const float lo = i == 0 ? 0.f : points[i - 1].beat + kNeighbourGap;
  // The last point has no upper limit. With neighbours at beats 1 and 2, a move to 5 ends at
  // 1.9999 and a move to 0 at 1.0001.
  float hi = i + 1 == points.size() ? std::numeric_limits<float>::infinity()
                                    : points[i + 1].beat - kNeighbourGap;
  // With neighbours at 1 and 1.0001 the limits cross, lo being about 1.0001 and hi about 1.
  // Raising hi gives the clamp a valid range.
  if (hi < lo) hi = lo;
  const float beat = clamped(c.beat, lo, hi);
  const float value = lane_value(c.volume_lane, c.value);
  const AutomationPoint old = points[i];
  // The payload was tested above, but the limits come from the neighbours' beats, so the result is
  // tested again before it is stored.
  if (!finite(beat, value)) return std::nullopt;
  // Compares what would be stored, not what was asked for. A point already at 1.9999 below a
  // neighbour at 2 gives no text when dragged further right with the same value.
  if (unchanged(beat, old.beat) && unchanged(value, old.value)) return std::nullopt;
  points[i] = AutomationPoint{beat, value};
  return fmt::format(texts::kPointMoved, lane_name(c.volume_lane), c.track, c.point, Fixed{beat},
                     Fixed{value});
}

Status run(EditorState& s, const EditCommand::AddWaveOp& c) {
  Track* t = track_at(s, c.track);
  // Every check comes before the layer is created, so a refused operation does not leave an empty
  // layer on the track.
  if (!t || !finite_op(c.op)) return std::nullopt;
  if (!t->wave) t->wave.emplace();
  t->wave->ops.push_back(c.op);
  return fmt::format(texts::kWaveOpAdded, c.track);
}

Status run(EditorState& s, const EditCommand::ClearWave& c) {
  Track* t = track_at(s, c.track);
  // A layer without operations still counts as present and is removed. A second clear in a row is
  // refused.
  if (!t || !t->wave) return std::nullopt;
  t->wave.reset();
  return fmt::format(texts::kWaveCleared, c.track);
}

}  // namespace korin_editor_core::detail
