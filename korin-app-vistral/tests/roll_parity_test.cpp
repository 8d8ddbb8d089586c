// What the piano roll draws is what a press finds: generated scores painted at generated sizes
// and places, their drawn notes, squares and lines read back from the scene and pressed through
// the hit tests the update uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/msg_automation.hpp"
#include "korin_app_vistral/paint.hpp"
#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"

namespace roll_parity {
namespace {

namespace geo = korin_app::geometry;
namespace msg = korin_app_vistral::msg;
namespace paint = korin_app_vistral::paint;
namespace pv = plat::vector;
using korin_core::AutomationLane;
using korin_core::Score;
using korin_core::ScoreNote;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;

constexpr float kNoteAlpha = 240.f / 255.f;
constexpr float kLaneAlpha = 180.f / 255.f;

struct Drawn {
  std::vector<pv::Rect> notes;  // in drawing order
  std::vector<Cmd> lanes;       // strokes: volume then pan
  std::vector<pv::Rect> squares;
};

Drawn draw(const paint::RollSnapshot& s, PaintRect r) {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene scene;
  paint::paint_piano_roll(scene, engine, r, s);
  Drawn d;
  for (const Cmd& c : vistral_test::commands(scene)) {
    if (c.kind == Cmd::Kind::Fill && c.color.a == kNoteAlpha) d.notes.push_back(*c.bounds);
    if (c.kind == Cmd::Kind::Stroke && c.color.a == kLaneAlpha) d.lanes.push_back(c);
    if (c.kind == Cmd::Kind::Fill && c.color.a == kLaneAlpha) d.squares.push_back(*c.bounds);
  }
  return d;
}

bool inside(const pv::Rect& r, double x, double y, double margin = 0.0) {
  return r.x0 - margin <= x && x < r.x1 + margin && r.y0 - margin <= y && y < r.y1 + margin;
}

bool overlap(const pv::Rect& a, const pv::Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The drawn polyline's height at x, between its two vertices around x; none outside it.
std::optional<double> polyline_y(const std::vector<pv::Point>& pts, double x) {
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const pv::Point a = pts[i - 1], b = pts[i];
    if (a.x <= x && x <= b.x && b.x > a.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return std::nullopt;
}

// A generated score: 1 to 4 tracks (some hidden) of up to 40 notes over 40 pitches and 24
// beats, overlapping freely, some outside the rows shown; the first track with both lanes,
// volume points on whole beats and pan points on half beats, so no two squares lie within a
// press's reach, their values inside their ranges.
Score generated(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(1, 4), notes(0, 40), pitch(40, 80), step(0, 96),
      length(0, 16), points(1, 6), coin(0, 3);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  Score s;
  const int tracks = count(rng);
  for (int t = 0; t < tracks; ++t) {
    korin_core::Track track{.name = "t"};
    track.visible = coin(rng) != 0;
    const int n = notes(rng);
    for (int k = 0; k < n; ++k)
      track.notes.push_back(ScoreNote{korin_core::Pitch{static_cast<std::uint8_t>(pitch(rng))},
                                      static_cast<float>(step(rng)) * 0.25f,
                                      static_cast<float>(length(rng)) * 0.25f, 100});
    s.tracks.push_back(std::move(track));
  }
  AutomationLane volume, pan;
  int beat = 0;
  for (int i = points(rng); i > 0; --i) {
    beat += 1 + coin(rng) * 3;
    volume.points.push_back({static_cast<float>(beat), unit(rng) * 1.5f});
    pan.points.push_back({static_cast<float>(beat) + 0.5f, unit(rng) * 2.f - 1.f});
  }
  s.tracks[0].volume_automation = volume;
  s.tracks[0].pan_automation = pan;
  return s;
}

TEST(RollParity, DrawnNotesSquaresAndLinesAreWhatPressesFind) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<float> width(60.f, 1400.f), height(30.f, 800.f), place(0.f, 300.f);
  std::uniform_int_distribution<int> offset(-40, 40), active(0, 4);
  int notes_pressed = 0, empty_pressed = 0, squares_pressed = 0, lines_pressed = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    paint::RollSnapshot s;
    s.score = generated(rng);
    const geo::PitchRange rows = geo::pitch_range_with_offset(s.score, offset(rng));
    s.pitch_lo = rows.lo;
    s.pitch_hi = rows.hi;
    s.visible_beats = geo::visible_beats(s.score, 0.f);
    s.active_track = static_cast<std::size_t>(active(rng)) % s.score.tracks.size();
    const PaintRect r{place(rng), place(rng), width(rng), height(rng)};
    const float w = r.w, h = r.h;

    const Drawn drawn = draw(s, r);
    // Every track shown, to see where hidden notes lie.
    paint::RollSnapshot all = s;
    for (auto& t : all.score.tracks)
      t.visible = true;
    const Drawn every = draw(all, r);

    // The drawn notes in drawing order: shown tracks, notes within the rows.
    std::vector<geo::NoteHit> order;
    for (std::size_t t = 0; t < s.score.tracks.size(); ++t) {
      if (t != s.active_track && !s.score.tracks[t].visible) continue;
      for (std::size_t k = 0; k < s.score.tracks[t].notes.size(); ++k) {
        const std::uint8_t p = s.score.tracks[t].notes[k].pitch.number;
        if (rows.lo <= p && p <= rows.hi) order.push_back({t, k});
      }
    }
    ASSERT_EQ(drawn.notes.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      const pv::Rect& n = drawn.notes[i];
      // Itself, and no other note of any track, shown or hidden.
      const bool alone = std::count_if(every.notes.begin(), every.notes.end(),
                                       [&](const pv::Rect& o) { return overlap(o, n); }) == 1;
      if (!alone) continue;
      const float cx = static_cast<float>((n.x0 + n.x1) / 2.0) - r.x;
      const float cy = static_cast<float>((n.y0 + n.y1) / 2.0) - r.y;
      EXPECT_EQ(geo::hit_test_note(s.score, cx, cy, w, h, rows.lo, rows.hi, s.visible_beats),
                std::optional(order[i]))
          << "note (" << order[i].track << ", " << order[i].note << ") at " << cx << ", " << cy;
      ++notes_pressed;
    }

    // Points on no note of any track, shown or hidden, find none.
    std::uniform_real_distribution<float> px(r.x, r.x + w), py(r.y, r.y + h);
    for (int k = 0; k < 40; ++k) {
      const float x = px(rng), y = py(rng);
      const bool on_a_note = std::any_of(every.notes.begin(), every.notes.end(),
                                         [&](const pv::Rect& n) { return inside(n, x, y, 0.01); });
      if (on_a_note) continue;
      EXPECT_EQ(
          geo::hit_test_note(s.score, x - r.x, y - r.y, w, h, rows.lo, rows.hi, s.visible_beats),
          std::nullopt)
          << x - r.x << ", " << y - r.y;
      ++empty_pressed;
    }

    // The lanes, over the grid the update hands the automation hit tests.
    const auto g = geo::grid_geometry(w, h, rows.lo, rows.hi, s.visible_beats);
    ASSERT_TRUE(g);
    const korin_core::Track& lanes_of = s.score.tracks[s.active_track];
    std::size_t square = 0;
    for (const bool volume : {true, false}) {
      const auto& lane = volume ? lanes_of.volume_automation : lanes_of.pan_automation;
      if (!lane) continue;
      for (std::size_t i = 0; i < lane->points.size(); ++i) {
        const float x = g->origin_x + lane->points[i].beat * g->px_per_beat;
        if (!(g->origin_x <= x && x <= g->origin_x + g->width)) continue;  // not drawn
        ASSERT_LT(square, drawn.squares.size());
        const pv::Rect& sq = drawn.squares[square++];
        const float cx = static_cast<float>((sq.x0 + sq.x1) / 2.0) - r.x;
        const float cy = static_cast<float>((sq.y0 + sq.y1) / 2.0) - r.y;
        const auto hit = msg::hit_test_automation_dot(lanes_of, s.active_track, cx, cy, g->origin_x,
                                                      g->origin_y, g->height, g->px_per_beat);
        ASSERT_TRUE(hit) << "square " << square - 1;
        EXPECT_EQ(hit->volume_lane, volume);
        EXPECT_EQ(hit->point, i);
        ++squares_pressed;
      }
    }
    EXPECT_EQ(square, drawn.squares.size());

    // Midway between two neighbouring points on each drawn line; where the other lane's line
    // passes within reach the volume lane answers first, so only clear places are pressed.
    if (s.active_track == 0) {
      ASSERT_EQ(drawn.lanes.size(), 2u);
      for (std::size_t l = 0; l < 2; ++l) {
        const bool volume = l == 0;
        const auto& pts = drawn.lanes[l].points;
        const auto& other = drawn.lanes[1 - l].points;
        for (std::size_t i = 2; i + 1 < pts.size(); ++i) {
          // Vertices 1 .. n hold the points (0 is the left edge); skip segments cut at R.
          const pv::Point a = pts[i - 1], b = pts[i];
          if (b.x >= static_cast<double>(r.x + g->origin_x + g->width)) continue;
          const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
          const auto other_y = polyline_y(other, mx);
          if (!volume && other_y && std::fabs(*other_y - my) <= 6.0) continue;
          const auto hit = msg::hit_test_automation_line(
              lanes_of, static_cast<float>(mx) - r.x, static_cast<float>(my) - r.y, g->origin_x,
              g->origin_y, g->width, g->height, g->px_per_beat);
          ASSERT_TRUE(hit) << "lane " << l << " between vertices " << i - 1 << " and " << i;
          EXPECT_EQ(hit->volume_lane, volume);
          ++lines_pressed;
        }
      }
    } else {
      EXPECT_TRUE(drawn.lanes.empty());
    }
  }
  // The generated cases reach every kind of press.
  EXPECT_GT(notes_pressed, 500);
  EXPECT_GT(empty_pressed, 1000);
  EXPECT_GT(squares_pressed, 50);
  EXPECT_GT(lines_pressed, 30);
}

}  // namespace
}  // namespace roll_parity
