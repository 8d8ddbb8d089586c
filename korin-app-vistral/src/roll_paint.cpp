// The piano-roll painter and its automation lanes. Every position comes from the canvas geometry
// the hit tests use, moved to the node's place; geometry is worked in float, as the layout hands
// it, and widened to double only where the scene takes it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/paint.hpp"
#include "plat/num.hpp"
#include "scene_draw.hpp"
#include "vistral_text/draw.hpp"

namespace korin_app_vistral::paint {

namespace {

namespace pv = plat::vector;
namespace geo = korin_app::geometry;

using draw::at;
using draw::fill_rect;
using draw::line;
using draw::rgba8;

// Grid rows by key (in the key's scale, or not / no key) and black or white key.
constexpr pv::Color kRowScaleWhite = rgba8(70, 84, 96, 255);
constexpr pv::Color kRowScaleBlack = rgba8(54, 64, 76, 255);
constexpr pv::Color kRowPlainWhite = rgba8(46, 48, 58, 255);
constexpr pv::Color kRowPlainBlack = rgba8(34, 36, 44, 255);
constexpr pv::Color kKeyWhite = rgba8(225, 225, 230, 255);
constexpr pv::Color kKeyBlack = rgba8(70, 72, 80, 255);
constexpr pv::Color kBarLine = rgba8(110, 112, 130, 220);
constexpr pv::Color kBeatLine = rgba8(80, 82, 96, 120);
constexpr pv::Color kRuler = rgba8(28, 30, 38, 255);
constexpr pv::Color kLoopShade = rgba8(255, 230, 90, 28);
constexpr pv::Color kLoopBar = rgba8(255, 220, 80, 220);
constexpr pv::Color kStatusPlaying = rgba8(140, 230, 170, 240);
constexpr pv::Color kStatus = rgba8(200, 205, 215, 240);
constexpr pv::Color kActiveOutline = rgba8(255, 255, 255, 230);
constexpr pv::Color kSelectedOutline = rgba8(255, 230, 90, 255);
constexpr pv::Color kVolumeLane = rgba8(240, 170, 90, 180);
constexpr pv::Color kPanLane = rgba8(96, 200, 240, 180);
constexpr pv::Color kSectionEven = rgba8(74, 56, 104, 150);
constexpr pv::Color kSectionOdd = rgba8(56, 62, 96, 150);
constexpr pv::Color kSectionLine = rgba8(186, 150, 246, 150);
constexpr pv::Color kSectionName = rgba8(224, 214, 248, 245);
constexpr pv::Color kPlayhead = rgba8(255, 240, 120, 230);

constexpr std::uint8_t kNoteAlpha = 240;
// Pitch classes 1, 3, 6, 8 and 10 are black keys.
constexpr std::uint32_t kBlackKeys = 0x54A;
// Bar lines fall on every fourth beat from zero; no metre is read from the score.
constexpr std::uint32_t kBeatsPerBar = 4;
constexpr float kBarWidth = 1.4f;
constexpr float kBeatWidth = 0.5f;
constexpr float kActiveWidth = 1.2f;
constexpr float kSelectedWidth = 2.4f;
constexpr float kSectionLineWidth = 1.f;
constexpr float kPlayheadWidth = 1.8f;
constexpr float kLaneWidth = 1.6f;
constexpr float kSquareHalf = 4.f;
// Keys stop short of the grid, and of the key below.
constexpr float kKeyGap = 1.f;
constexpr float kKeySeam = 0.5f;
constexpr float kLoopBarHeight = 4.f;
constexpr float kSectionBand = 15.f;
// The status line: its place in the ruler, its size, and the room it leaves on the right.
constexpr float kStatusX = 10.f;
constexpr float kStatusY = 7.f;
constexpr float kStatusSize = 13.f;
constexpr float kStatusMargins = 20.f;
constexpr float kNameX = 5.f;
constexpr float kNameY = 2.5f;
constexpr float kNameSize = 10.f;
constexpr float kNameMargins = 8.f;

// The line is centred on the rectangle's edge, so half of `width` lies outside the note. `width`
// is the line's thickness, not the note's.
void stroke_rect(pv::Scene& scene, const geo::NoteRect& r, float width, const pv::Color& colour) {
  scene.stroke(pv::Stroke{.width = static_cast<double>(width)}, pv::Affine::identity(), colour,
               std::nullopt,
               pv::rect_path({static_cast<double>(r.x), static_cast<double>(r.y),
                              static_cast<double>(r.x + r.w), static_cast<double>(r.y + r.h)}));
}

// The limit is floored at zero because callers subtract margins from it: a section 5 px wide less
// its 8 px margin would pass -3.
void text_at(pv::Scene& scene, vistral_text::TypesetterProsa& text, std::string_view shown, float x,
             float y, float size, float width_limit, const pv::Color& colour) {
  vistral_text::draw_block(scene, text,
                           {.max_width = std::max(width_limit, 0.f),
                            .text = shown,
                            .color = colour,
                            .x = static_cast<double>(x),
                            .y = static_cast<double>(y),
                            .size = size,
                            .line_height = 1.f});
}

bool black_key(std::uint8_t pitch) {
  return ((kBlackKeys >> (pitch % 12)) & 1u) != 0;
}

// Paints each pitch as a grid row and, left of the grid, its piano key. Rows run downwards from
// the highest pitch: with `pitch_hi` 72, row 0 is 72 and row 3 is 69. The fills are opaque, so
// this has to come before the lines and notes.
void rows(pv::Scene& scene, float x, const geo::GridGeometry& g, float right,
          const RollSnapshot& s) {
  const std::uint8_t n = geo::row_count(s.pitch_lo, s.pitch_hi);
  for (std::uint8_t i = 0; i < n; ++i) {
    // Counted on 8 bits, as the rows are: a reversed range wraps rather than going negative.
    const auto p = static_cast<std::uint8_t>(s.pitch_hi - i);
    const float y = g.row_y(static_cast<float>(i));
    const bool black = black_key(p);
    // Without a key no row counts as in scale, and all of them take the plain colours.
    const bool in_scale = s.key && s.key->contains(korin_core::Pitch{p});
    const pv::Color& row = in_scale ? (black ? kRowScaleBlack : kRowScaleWhite)
                                    : (black ? kRowPlainBlack : kRowPlainWhite);
    fill_rect(scene, g.origin_x, y, right, y + g.row_height, row);
    fill_rect(scene, x, y, g.origin_x - kKeyGap, y + g.row_height - kKeySeam,
              black ? kKeyBlack : kKeyWhite);
  }
}

void beat_grid(pv::Scene& scene, const geo::GridGeometry& g, float right, float bottom,
               float visible_beats) {
  const std::uint32_t last = plat::num::saturating_cast<std::uint32_t>(std::ceil(visible_beats));
  for (std::uint32_t b = 0; b <= last; ++b) {
    const float bx = g.beat_x(static_cast<float>(b));
    // Positions grow with the beat, so the first one past the edge ends the loop. The negated test
    // also stops on a position that is not a number.
    if (!(bx <= right)) break;
    const bool bar = b % kBeatsPerBar == 0;
    line(scene, bx, g.origin_y, bx, bottom, bar ? kBarWidth : kBeatWidth,
         bar ? kBarLine : kBeatLine);
    // Leaves before the increment: if the cast saturated, `last` is the largest 32-bit value, `b`
    // would wrap to 0 and the loop condition would hold forever.
    if (b == last) break;  // the last beat of the range
  }
}

// Tracks are painted in index order, so where notes overlap the later track lies on top, even over
// the active one.
void notes(pv::Scene& scene, const geo::GridGeometry& g, const RollSnapshot& s) {
  const auto& tracks = s.score.tracks;
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const bool active = t == s.active_track;
    // The active track is shown even when it is marked as not visible.
    if (!active && !tracks[t].visible) continue;
    const pv::Color colour = rgba(track_colour(t), kNoteAlpha);
    const auto& list = tracks[t].notes;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const korin_core::ScoreNote& note = list[k];
      const std::uint8_t p = note.pitch.number;
      // Only the pitch is filtered. A note may still reach past the right edge of the grid, where
      // the clip on the canvas's parent node cuts it.
      if (p < s.pitch_lo || p > s.pitch_hi) continue;
      const geo::NoteRect r = g.note_rect(s.pitch_hi, p, note.start, note.duration);
      fill_rect(scene, r.x, r.y, r.x + r.w, r.y + r.h, colour);
      if (active) stroke_rect(scene, r, kActiveWidth, kActiveOutline);
      // Drawn after the active outline, which it covers: it is opaque and 2.4 wide against 1.2 on
      // the same edge. The selection is matched by track and note index, so it has to refer to
      // this same snapshot's score.
      if (s.selection && s.selection->track == t && s.selection->note == k)
        stroke_rect(scene, r, kSelectedWidth, kSelectedOutline);
    }
  }
}

// Draws a coloured band with a name for each section, and a line down the grid at its start. A
// section lasts until the next marker, the last one until the right edge, so the markers must be
// sorted by start beat.
void sections(pv::Scene& scene, vistral_text::TypesetterProsa& text, const geo::GridGeometry& g,
              float right, float bottom, const std::vector<korin_core::SectionMarker>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A marker left of the grid is pulled to the grid's left edge.
    const float s0 = std::max(g.beat_x(list[i].start_beat), g.origin_x);
    // Relies on the sorting: no later marker can be visible once one starts past the edge.
    if (s0 > right) break;
    const float e0 =
        i + 1 < list.size() ? std::min(g.beat_x(list[i + 1].start_beat), right) : right;
    fill_rect(scene, s0, g.origin_y, e0, g.origin_y + kSectionBand,
              i % 2 == 0 ? kSectionEven : kSectionOdd);
    line(scene, s0, g.origin_y, s0, bottom, kSectionLineWidth, kSectionLine);
    text_at(scene, text, list[i].name, s0 + kNameX, g.origin_y + kNameY, kNameSize,
            e0 - s0 - kNameMargins, kSectionName);
  }
}

}  // namespace

// Paints the roll back to front, and the order of the calls is the stacking: rows and beat lines,
// ruler, loop, status text, notes, automation of the active track, sections, playhead. Moving a
// call changes what covers what; the rows and the ruler, being opaque, would hide anything painted
// there earlier.
void paint_piano_roll(pv::Scene& scene, vistral_text::TypesetterProsa& text,
                      vistral_compositor::PaintRect r, const RollSnapshot& s) {
  // The geometry is computed from the size alone, as if the canvas were at the origin, and shifted
  // to its place afterwards. No geometry means nothing is painted.
  const std::optional<geo::GridGeometry> local =
      geo::grid_geometry(r.w, r.h, s.pitch_lo, s.pitch_hi, s.visible_beats);
  if (!local) return;
  const geo::GridGeometry g = local->at(r.x, r.y);
  const float right = g.origin_x + g.width;
  const float bottom = g.origin_y + g.height;

  rows(scene, r.x, g, right, s);
  beat_grid(scene, g, right, bottom, s.visible_beats);
  fill_rect(scene, r.x, r.y, r.x + r.w, g.origin_y, kRuler);

  if (s.loop_region) {
    const float l0 = g.beat_x(s.loop_region->start);
    const float l1 = std::min(g.beat_x(s.loop_region->end), right);
    // Skips a loop that is empty or reversed, and one that starts past the right edge: its end was
    // clipped to that edge, which leaves `l1` no greater than `l0`.
    if (l1 > l0) {
      fill_rect(scene, l0, g.origin_y, l1, bottom, kLoopShade);
      // Sits in the bottom 4 px of the ruler, so it has to be painted after the ruler's fill.
      fill_rect(scene, l0, g.origin_y - kLoopBarHeight, l1, g.origin_y, kLoopBar);
    }
  }

  text_at(scene, text, status_line(s), r.x + kStatusX, r.y + kStatusY, kStatusSize,
          r.w - kStatusMargins, s.playing ? kStatusPlaying : kStatus);

  notes(scene, g, s);

  // The index may point past the tracks, as in an empty score; then there are no lanes to draw.
  if (s.active_track < s.score.tracks.size()) {
    const korin_core::Track& track = s.score.tracks[s.active_track];
    paint_automation_lane(scene, track.volume_automation, g.origin_x, g.origin_y, g.width, g.height,
                          g.px_per_beat, geo::kVolumeRange.lo, geo::kVolumeRange.hi, kVolumeLane);
    paint_automation_lane(scene, track.pan_automation, g.origin_x, g.origin_y, g.width, g.height,
                          g.px_per_beat, geo::kPanRange.lo, geo::kPanRange.hi, kPanLane);
  }

  sections(scene, text, g, right, bottom, s.score.sections);

  if (s.playhead_seconds) {
    // Seconds to beats at the snapshot's playback tempo, not the score's: 2 s at 120 beats a
    // minute is beat 4.
    const float beat = *s.playhead_seconds * s.play_bpm / 60.f;
    const float px = g.beat_x(beat);
    if (g.origin_x <= px && px <= right)
      line(scene, px, g.origin_y, px, bottom, kPlayheadWidth, kPlayhead);
  }
}

// Draws one lane as a line over the whole grid width, then a square on each point in view. `gx`,
// `gy`, `gw` and `gh` are the grid's rectangle, `ppb` the pixels per beat, and `lo` to `hi` the
// values the height spans. Points must be in beat order, as the line follows them and stops at the
// first one to reach the right edge.
void paint_automation_lane(pv::Scene& scene, const std::optional<korin_core::AutomationLane>& lane,
                           float gx, float gy, float gw, float gh, float ppb, float lo, float hi,
                           const pv::Color& colour) {
  if (!lane || lane->points.empty()) return;
  const geo::LaneRange range{lo, hi};
  const float right = gx + gw;
  const auto x_of = [&](float beat) { return gx + beat * ppb; };
  const auto y_of = [&](float value) { return geo::lane_y(value, range, gy, gh); };
  const auto& points = lane->points;

  // The first value held from the left edge, the last to the right one; the line ends at the
  // right edge where the first point past it would take it.
  pv::BezPath path;
  // One move, one line to each point and one to the right edge: at most two more than the points.
  path.reserve(points.size() + 2);
  const float first_y = y_of(points.front().value);
  path.move_to(at(gx, first_y));
  // Clamped on both sides: a first point left of the grid starts the line at its edge, and one
  // past the right edge gives a flat line across, after which the loop below does not run.
  float reached = std::min(std::max(x_of(points.front().beat), gx), right);
  path.line_to(at(reached, first_y));
  // With `gx` 0, a width of 100 and 10 px a beat, points at beats 2, 8 and 14 go to 20, 80 and
  // 100: the third is held at the edge but keeps the height of its own value.
  for (std::size_t i = 1; i < points.size() && reached < right; ++i) {
    reached = std::min(x_of(points[i].beat), right);
    path.line_to(at(reached, y_of(points[i].value)));
  }
  // Needed only when the points end short of the edge; otherwise the loop has already reached it.
  if (x_of(points.back().beat) < right) path.line_to(at(right, y_of(points.back().value)));
  scene.stroke(pv::Stroke{.width = static_cast<double>(kLaneWidth)}, pv::Affine::identity(), colour,
               std::nullopt, path);

  for (const korin_core::AutomationPoint& p : points) {
    const float px = x_of(p.beat);
    // Points out of view were clamped for the line, but get no square, which would mark a beat
    // they are not on.
    if (!(gx <= px && px <= right)) continue;
    const float py = y_of(p.value);
    fill_rect(scene, px - kSquareHalf, py - kSquareHalf, px + kSquareHalf, py + kSquareHalf,
              colour);
  }
}

}  // namespace korin_app_vistral::paint
