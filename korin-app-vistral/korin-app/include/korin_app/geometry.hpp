// Piano-roll canvas geometry shared by the update, the main view and the painter: which pitches
// the rows show, where a pitch or a beat lies on the canvas, and what a press at a point hits.
// Every function is pure and allocation-free; coordinates are the canvas's own logical pixels
// (origin top-left, y down). A non-finite press point hits nothing.
//
//   const PitchRange r = pitch_range_with_offset(score, model.pitch_offset);  // e.g. 58..74
//   const float beats = visible_beats(score, 0.f);                           // at least 8
//   if (auto g = grid_geometry(w, h, r.lo, r.hi, beats)) g->beat_x(4.f);      // 56 + 4 × ppb
//   cell_at(x, y, w, h, r.lo, r.hi, beats);       // {beat, pitch} under a grid press
//   hit_test_note(score, x, y, w, h, r.lo, r.hi, beats);  // {track, note}, lowest first
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "korin_core/score.hpp"

namespace korin_app::geometry {

// The canvas's areas: the key column on the left, the beat ruler on top, the note grid below
// and right of both.
inline constexpr float kKeyColumnWidth = 56.f;
inline constexpr float kRulerHeight = 28.f;
// A row is 8 to 22 px high; a beat at least 24 px wide.
inline constexpr float kMinRowHeight = 8.f;
inline constexpr float kMaxRowHeight = 22.f;
inline constexpr float kMinPxPerBeat = 24.f;
// A note is at least 1.5 px wide; it is 1.5 px shorter than its row, but at least 2 px high.
inline constexpr float kMinNoteWidth = 1.5f;
inline constexpr float kNoteRowGap = 1.5f;
inline constexpr float kMinNoteHeight = 2.f;
// Automation plots keep 6 px free at the top and bottom of their lane; a point is hit within
// 7 px of its centre, a curve within 5 px above or below it.
inline constexpr float kLaneMargin = 6.f;
inline constexpr float kPointRadius = 7.f;
inline constexpr float kCurveReach = 5.f;
// Values at the top of their plot: volume 1.5; pan runs from −1 (bottom) to 1 (top).
inline constexpr float kVolumeTop = 1.5f;
// A lane's value span is never below this, so equal ends do not divide by zero.
inline constexpr float kMinLaneSpan = 0.000001f;
// The visible beat span is never below 8 beats.
inline constexpr float kMinVisibleBeats = 8.f;
// The rows of a score without notes, and the rows added beyond a score's lowest and highest note.
inline constexpr std::uint8_t kEmptyLo = 60;
inline constexpr std::uint8_t kEmptyHi = 72;
inline constexpr std::uint8_t kRangeMargin = 2;

// The values an automation plot spans, from its bottom (`lo`) to its top (`hi`).
struct LaneRange {
  float lo = 0.f;
  float hi = 1.f;
};
inline constexpr LaneRange kVolumeRange{0.f, kVolumeTop};
inline constexpr LaneRange kPanRange{-1.f, 1.f};

// Where `value` lies on a lane whose top edge is `lane_top`: 6 px inside the lane at either end
// of the range, clamped there beyond it (a plot at least 1 px high). The painter draws, and the
// hit tests find, every point and curve at this height.
float lane_y(float value, LaneRange range, float lane_top, float lane_height);

// The pitches shown, as rows from `hi` at the top down to `lo`; lo ≤ hi ≤ 127.
struct PitchRange {
  std::uint8_t lo = kEmptyLo;
  std::uint8_t hi = kEmptyHi;
  bool operator==(const PitchRange&) const = default;
};

// A note's rectangle on the grid: left, top, width and height.
struct NoteRect {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
  bool operator==(const NoteRect&) const = default;
};

struct GridGeometry {
  float origin_x = kKeyColumnWidth;  // left edge of the grid, where beat 0 lies
  float origin_y = kRulerHeight;     // top edge of the grid
  float width = 0.f;                 // canvas width − 56
  float height = 0.f;                // canvas height − 28
  float row_height = 0.f;            // height / rows, clamped to 8..22
  float px_per_beat = 0.f;           // width / beats, at least 24

  // Top of row `i`, counted from the top (the pitch hi − i).
  float row_y(float i) const { return origin_y + i * row_height; }
  // Top of the row of pitch `p` (hi − p rows below the grid's top).
  float row_top(std::uint8_t hi, std::uint8_t p) const;
  // Where beat `t` lies.
  float beat_x(float t) const { return origin_x + t * px_per_beat; }
  // The note of pitch `pitch` from `start` for `duration` beats: at least 1.5 px wide, 1.5 px
  // shorter than its row but at least 2 px high.
  NoteRect note_rect(std::uint8_t hi, std::uint8_t pitch, float start, float duration) const;
  // The same grid with its origin moved by (x, y): a canvas at (x, y) in a larger picture.
  GridGeometry at(float x, float y) const;

  bool operator==(const GridGeometry&) const = default;
};

// A grid cell under a press: the beat (not snapped) and the row's pitch.
struct Cell {
  float beat = 0.f;
  std::uint8_t pitch = 0;
  bool operator==(const Cell&) const = default;
};

// A note by position in the score.
struct NoteHit {
  std::size_t track = 0;
  std::size_t note = 0;
  bool operator==(const NoteHit&) const = default;
};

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

// The lowest and highest pitch of every note of every track (hidden ones too), widened by 2
// within 0..127; 60..72 without notes.
PitchRange pitch_range(const korin_core::Score& score);

// `pitch_range` scrolled by `offset` semitones, its span kept: a window that would leave
// 0..127 is pushed back inside. Offset 0 gives `pitch_range`.
PitchRange pitch_range_with_offset(const korin_core::Score& score, std::int32_t offset);

// The beats the canvas spans: the largest of the score's length, 8 and `loop_end` (0 without
// a loop).
float visible_beats(const korin_core::Score& score, float loop_end);

// The rows between `lo` and `hi`, counted on 8 bits as the painter counts them: 0..127 gives
// 128, and a reversed pair wraps around.
std::uint8_t row_count(std::uint8_t lo, std::uint8_t hi);

// None when the canvas leaves no grid (at most 56 px wide or 28 px high).
std::optional<GridGeometry> grid_geometry(float canvas_w, float canvas_h, std::uint8_t lo,
                                          std::uint8_t hi, float beats);

// The beat under a press in the ruler (y in 0..28, x in 56..56 + width, both x ends inside).
// `lo` and `hi` are not used; they keep the signature of the other hit tests.
std::optional<float> header_beat_at(float x, float y, float canvas_w, float canvas_h,
                                    std::uint8_t lo, std::uint8_t hi, float beats);

// The cell under a press in the grid (its edges inside); none below the last row.
std::optional<Cell> cell_at(float x, float y, float canvas_w, float canvas_h, std::uint8_t lo,
                            std::uint8_t hi, float beats);

// The first note under a press, tracks then notes in index order; every track is searched,
// hidden or not; notes outside lo..hi are skipped. A note's right and bottom edges are outside.
std::optional<NoteHit> hit_test_note(const korin_core::Score& score, float x, float y,
                                     float canvas_w, float canvas_h, std::uint8_t lo,
                                     std::uint8_t hi, float beats);

}  // namespace korin_app::geometry
