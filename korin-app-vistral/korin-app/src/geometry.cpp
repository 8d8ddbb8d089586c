/*
 * Converts between score positions and canvas pixels, for drawing and for finding what lies under
 * a point. pitch_range and visible_beats choose the part to show, grid_geometry turns it and the
 * canvas size into pixel scales, and the hit tests rebuild that geometry from their arguments. No
 * state is kept, so a hit test must get the same sizes, range and beats as the drawing, or it
 * answers for another layout. Rows run downwards from hi.
 */
#include "korin_app/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plat/num.hpp"

namespace korin_app::geometry {

namespace {

bool finite(float x, float y) {
  return std::isfinite(x) && std::isfinite(y);
}

// The beat at x on the grid, never negative.
float beat_at(const GridGeometry& g, float x) {
  const float beat = (x - g.origin_x) / g.px_per_beat;
  // The comparison also turns a NaN into 0.
  return beat > 0.f ? beat : 0.f;
}

}  // namespace

float lane_y(float value, LaneRange range, float lane_top, float lane_height) {
  // The least span avoids dividing by zero when lo equals hi.
  const float span = std::max(range.hi - range.lo, kMinLaneSpan);
  // y grows downwards, hence 1 - n below: hi lies at the top margin, lo at the bottom one, and
  // values outside are held at the edges.
  const float n = std::clamp((value - range.lo) / span, 0.f, 1.f);
  const float inner = std::max(lane_height - 2.f * kLaneMargin, 1.f);
  return lane_top + kLaneMargin + (1.f - n) * inner;
}

float GridGeometry::row_top(std::uint8_t hi, std::uint8_t p) const {
  // With hi 72, pitch 69 is row 3; a pitch above hi gets a negative row.
  return row_y(static_cast<float>(static_cast<int>(hi) - static_cast<int>(p)));
}

NoteRect GridGeometry::note_rect(std::uint8_t hi, std::uint8_t pitch, float start,
                                 float duration) const {
  const float span = duration * px_per_beat;
  // A very short note keeps a least width, also for hit_test_note, which tests this same
  // rectangle.
  return {beat_x(start), row_top(hi, pitch), span > kMinNoteWidth ? span : kMinNoteWidth,
          std::max(row_height - kNoteRowGap, kMinNoteHeight)};
}

GridGeometry GridGeometry::at(float x, float y) const {
  GridGeometry moved = *this;
  moved.origin_x = x + origin_x;
  moved.origin_y = y + origin_y;
  return moved;
}

std::uint8_t row_count(std::uint8_t lo, std::uint8_t hi) {
  // Both ends count: 60 to 72 is 13 rows. Needs lo <= hi.
  return static_cast<std::uint8_t>(hi - lo + 1);
}

PitchRange pitch_range(const korin_core::Score& score) {
  std::uint8_t lowest = 255;
  std::uint8_t highest = 0;
  bool any = false;
  for (const korin_core::Track& track : score.tracks)
    for (const korin_core::ScoreNote& note : track.notes) {
      lowest = std::min(lowest, note.pitch.number);
      highest = std::max(highest, note.pitch.number);
      any = true;
    }
  if (!any) return {};
  const int hi = std::min(static_cast<int>(highest) + kRangeMargin, 127);
  // A pitch above 127 read from a file must not leave lo above hi.
  const int lo = std::min(std::max(static_cast<int>(lowest) - kRangeMargin, 0), hi);
  return {static_cast<std::uint8_t>(lo), static_cast<std::uint8_t>(hi)};
}

PitchRange pitch_range_with_offset(const korin_core::Score& score, std::int32_t offset) {
  const PitchRange base = pitch_range(score);
  // Wide enough that no offset overflows.
  const std::int64_t span = base.hi - base.lo;
  const std::int64_t moved_lo = std::int64_t{base.lo} + offset;
  std::int64_t a = std::max<std::int64_t>(moved_lo, 0);
  // The window slides without shrinking at the ends. From 55..70, an offset of -60 gives a = 0, b
  // = 15 and 0..15; +60 gives 115..130, pulled back by 3 to 112..127.
  const std::int64_t b = moved_lo < 0 ? span : std::int64_t{base.hi} + offset;
  if (b > 127) a = std::max<std::int64_t>(a - (b - 127), 0);
  const std::int64_t upper =
      std::min<std::int64_t>(std::max(a + span, std::min<std::int64_t>(b, 127)), 127);
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(upper)};
}

float visible_beats(const korin_core::Score& score, float loop_end) {
  float beats = kMinVisibleBeats;
  const float length = score.duration_beats();
  if (length > beats) beats = length;
  if (loop_end > beats) beats = loop_end;
  return beats;
}

std::optional<GridGeometry> grid_geometry(float canvas_w, float canvas_h, std::uint8_t lo,
                                          std::uint8_t hi, float beats) {
  GridGeometry g;
  g.width = canvas_w - kKeyColumnWidth;
  g.height = canvas_h - kRulerHeight;
  // Also refuses a NaN size.
  if (!(g.width > 0.f) || !(g.height > 0.f)) return std::nullopt;
  g.row_height =
      std::clamp(g.height / static_cast<float>(row_count(lo, hi)), kMinRowHeight, kMaxRowHeight);
  const float ppb = g.width / beats;
  // A long score keeps this least scale and runs past the right edge instead of being squeezed.
  g.px_per_beat = ppb > kMinPxPerBeat ? ppb : kMinPxPerBeat;
  return g;
}

std::optional<float> header_beat_at(float x, float y, float canvas_w, float canvas_h,
                                    std::uint8_t lo, std::uint8_t hi, float beats) {
  const std::optional<GridGeometry> g = grid_geometry(canvas_w, canvas_h, lo, hi, beats);
  if (!g || !finite(x, y)) return std::nullopt;
  if (y < 0.f || y >= kRulerHeight) return std::nullopt;
  if (x < g->origin_x || x > g->origin_x + g->width) return std::nullopt;
  return beat_at(*g, x);
}

std::optional<Cell> cell_at(float x, float y, float canvas_w, float canvas_h, std::uint8_t lo,
                            std::uint8_t hi, float beats) {
  const std::optional<GridGeometry> g = grid_geometry(canvas_w, canvas_h, lo, hi, beats);
  if (!g || !finite(x, y)) return std::nullopt;
  if (y < g->origin_y || x < g->origin_x) return std::nullopt;
  if (y > g->origin_y + g->height || x > g->origin_x + g->width) return std::nullopt;
  const std::int32_t row =
      plat::num::saturating_cast<std::int32_t>(std::floor((y - g->origin_y) / g->row_height));
  // At 35 pixels below the origin with rows of 10, floor gives row 3, which under hi 72 is pitch
  // 69.
  const std::int64_t pitch = std::int64_t{hi} - row;
  // Rows have a greatest height, so the last row can end above the canvas bottom; a point under it
  // is below lo.
  if (pitch < lo || pitch > hi) return std::nullopt;
  return Cell{beat_at(*g, x), static_cast<std::uint8_t>(pitch)};
}

std::optional<NoteHit> hit_test_note(const korin_core::Score& score, float x, float y,
                                     float canvas_w, float canvas_h, std::uint8_t lo,
                                     std::uint8_t hi, float beats) {
  const std::optional<GridGeometry> g = grid_geometry(canvas_w, canvas_h, lo, hi, beats);
  if (!g || !finite(x, y)) return std::nullopt;
  for (std::size_t t = 0; t < score.tracks.size(); ++t) {
    const auto& notes = score.tracks[t].notes;
    for (std::size_t n = 0; n < notes.size(); ++n) {
      const korin_core::ScoreNote& note = notes[n];
      const std::uint8_t p = note.pitch.number;
      if (p < lo || p > hi) continue;
      const NoteRect r = g->note_rect(hi, p, note.start, note.duration);
      // Right and bottom edges are left out, so of two touching notes one is hit. On overlap the
      // first in track and note order wins.
      if (r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h) return NoteHit{t, n};
    }
  }
  return std::nullopt;
}

}  // namespace korin_app::geometry
