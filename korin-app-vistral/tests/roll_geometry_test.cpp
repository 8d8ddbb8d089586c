// The piano-roll canvas geometry as one table: each row asks one question of a score on a canvas
// (by default 856 × 328: a grid of 800 × 300 with beat 0 at x = 56) the way the update asks it,
// with the rows and beats the view would show, and names the answer. None of the questions
// allocates.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/msg_automation.hpp"
#include "support/counting_new.hpp"

namespace {

namespace geo = korin_app::geometry;
using korin_app_vistral::msg::AutomationLineHit;
using korin_core::Score;

// A note of the score: its track, pitch, start and duration.
struct N {
  std::size_t track;
  std::uint8_t pitch;
  float start;
  float duration;
};

// Builds tracks named t0, t1 and so on, then adds the notes. The tracks argument is a minimum: a
// note that names a later track makes the score grow to hold it.
Score score_of(std::initializer_list<N> notes, std::size_t tracks = 1) {
  Score s;
  for (std::size_t i = 0; i < tracks; ++i)
    s.tracks.push_back(korin_core::Track{.name = fmt::format("t{}", i)});
  for (const N& n : notes) {
    // For a first note on track 2 with one track present, two unnamed tracks are appended before
    // the note goes in. Without this the index below would run past the end.
    while (s.tracks.size() <= n.track)
      s.tracks.push_back({});
    // The note goes straight into the vector, so it keeps the order given and nothing in between
    // adjusts its values. That is how the row with pitch 200 gets its out-of-range note.
    s.tracks[n.track].notes.push_back({korin_core::Pitch{n.pitch}, n.start, n.duration, 100});
  }
  return s;
}

// Track 0 with automation lanes of these points (beat, value) and one note at 60..62 shown.
Score lanes(std::vector<korin_core::AutomationPoint> volume,
            std::vector<korin_core::AutomationPoint> pan) {
  Score s = score_of({{0, 60, 0.f, 1.f}});
  // No points means that the track has no lane at all, which is a different state from a lane that
  // is present but empty. The row about a pan curve without a volume lane depends on this.
  if (!volume.empty()) s.tracks[0].volume_automation = korin_core::AutomationLane{volume};
  if (!pan.empty()) s.tracks[0].pan_automation = korin_core::AutomationLane{pan};
  return s;
}

Score hidden_first_track() {
  Score s = score_of({{0, 64, 2.f, 1.f}}, 2);
  // The only note, pitch 64 at beat 2, sits on the hidden track. The rows that use this score show
  // that hiding a track affects neither the pitch range nor the hit test.
  s.tracks[0].visible = false;
  return s;
}

enum class Ask { Range, Grid, Header, Cell, Note, Dot, Line };

using Answer = std::variant<std::monostate, geo::PitchRange, geo::GridGeometry, float, geo::Cell,
                            geo::NoteHit, geo::AutomationDotHit, AutomationLineHit>;

// The fields with defaults come last, so a row gives a canvas size or an offset only when it
// departs from the usual one. Questions that take no position pass 0, 0.
struct Row {
  const char* what;
  Ask ask;
  Score score;
  float x = 0.f;
  float y = 0.f;
  std::string expected;
  float w = 856.f;
  float h = 328.f;
  std::int32_t offset = 0;
};

// What the update would find: rows from the scrolled range, beats from the score; the automation
// lanes of track 0 over the whole grid.
Answer ask(const Row& r) {
  // The pitch range and the beats are worked out afresh from the score for each row, so a case
  // can't pair a score with a view that it would not produce.
  const geo::PitchRange range = geo::pitch_range_with_offset(r.score, r.offset);
  const float beats = geo::visible_beats(r.score, 0.f);
  // Turns a lookup that may find nothing into an Answer: the found value is copied in, and nothing
  // found becomes monostate, which prints as "none".
  const auto some = [](const auto& found) -> Answer {
    if (found) return *found;
    return std::monostate{};
  };
  switch (r.ask) {
    case Ask::Range:
      return range;
    case Ask::Grid:
      return some(geo::grid_geometry(r.w, r.h, range.lo, range.hi, beats));
    case Ask::Header:
      return some(geo::header_beat_at(r.x, r.y, r.w, r.h, range.lo, range.hi, beats));
    case Ask::Cell:
      return some(geo::cell_at(r.x, r.y, r.w, r.h, range.lo, range.hi, beats));
    case Ask::Note:
      return some(geo::hit_test_note(r.score, r.x, r.y, r.w, r.h, range.lo, range.hi, beats));
    case Ask::Dot:
    case Ask::Line: {
      const auto g = geo::grid_geometry(r.w, r.h, range.lo, range.hi, beats);
      // The automation tests take the grid's measures as plain numbers, so a canvas without a grid
      // has to be answered here, before they can be called.
      if (!g) return std::monostate{};
      const korin_core::Track& t = r.score.tracks.at(0);
      // The dot test gets no grid width and the line test does. The 0 is the track's index, which
      // comes back inside the hit.
      if (r.ask == Ask::Dot)
        return some(korin_app_vistral::msg::hit_test_automation_dot(
            t, 0, r.x, r.y, g->origin_x, g->origin_y, g->height, g->px_per_beat));
      return some(korin_app_vistral::msg::hit_test_automation_line(
          t, r.x, r.y, g->origin_x, g->origin_y, g->width, g->height, g->px_per_beat));
    }
  }
  return std::monostate{};
}

std::string lane(bool volume) {
  return volume ? "volume" : "pan";
}

// Answers are compared as text, so a failing row shows a readable sentence. The plain {} prints
// the shortest digits that identify the float, which makes "beat 2.44" an exact check without a
// tolerance. Each alternative of Answer has its overload in Namer, and a new one needs its own.
std::string name(const Answer& a) {
  struct Namer {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(const geo::PitchRange& r) const {
      return fmt::format("{}..{}", r.lo, r.hi);
    }
    std::string operator()(const geo::GridGeometry& g) const {
      return fmt::format("grid {}x{} at {},{}: rows {} px, {} px a beat", g.width, g.height,
                         g.origin_x, g.origin_y, g.row_height, g.px_per_beat);
    }
    std::string operator()(float beat) const { return fmt::format("beat {}", beat); }
    std::string operator()(const geo::Cell& c) const {
      return fmt::format("pitch {} at beat {}", c.pitch, c.beat);
    }
    std::string operator()(const geo::NoteHit& n) const {
      return fmt::format("note {} of track {}", n.note, n.track);
    }
    std::string operator()(const geo::AutomationDotHit& d) const {
      return fmt::format("{} point {} of track {} ({}, {})", lane(d.volume_lane), d.point, d.track,
                         d.beat, d.value);
    }
    std::string operator()(const AutomationLineHit& l) const {
      return fmt::format("{} curve at beat {} = {}", lane(l.volume_lane), l.beat, l.value);
    }
  };
  return std::visit(Namer{}, a);
}

// Each row is asked inside the allocation counter and named outside it, so the formatting is not
// counted against the geometry.
TEST(RollGeometry, WhereEveryPressLandsWithoutAllocating) {
  // The extreme offsets check that adding one to a pitch does not overflow: the result still has
  // to be the topmost or the lowest window of the same span.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const Score none = score_of({});
  const Score c4 = score_of({{0, 60, 1.f, 1.f}});
  // The margin gives 50 - 2 = 48 and 82 + 2 = 84, a span of 36. An offset of 50 asks for 98..134,
  // which is moved down by 7 to 91..127, so the window is shifted and not cut.
  const Score span = score_of({{0, 50, 0.f, 1.f}, {0, 82, 0.f, 1.f}});  // rows 48..84
  // At 100 px a beat in 22 px rows of 58..64, the note of pitch 62 starts at x 156, y 72.
  const Score tiny = score_of({{0, 62, 1.f, 0.001f}, {0, 60, 0.f, 1.f}});
  // The margin is cut at both ends, leaving 0..127. Sharing 500 px among 128 rows would give under
  // 4 px each, hence the floor of 8 px, and the rows run on below the grid.
  const Score full = score_of({{0, 0, 0.f, 1.f}, {0, 127, 0.f, 1.f}});  // 128 rows of 8 px
  // Notes of tracks 2 (x 256..556) and 0 (x 256..356) at pitch 64 (y 72); track 2's added first.
  const Score overlap = score_of({{2, 64, 2.f, 3.f}, {0, 64, 2.f, 1.f}});
  // On the 300 px plot from y 34 to 322: volume 2.0 at beat 2 (x 256), pan −1 at beat 4 (x 456).
  const Score dots = lanes({{2.f, 2.f}}, {{4.f, -1.f}});
  // A flat volume curve at 0.75 (y 178) and a pan curve at 0 (y 178 too: volume is found first).
  const Score curves = lanes({{0.f, 0.75f}, {8.f, 0.75f}}, {{0.f, 0.f}});
  // Pan falls from 1 at beat 0 to -1 at beat 8, so halfway, at beat 4 and x = 56 + 400 = 456, the
  // curve is at 0. That is the middle of the plot, y = 34 + 144 = 178.
  const Score pan_only = lanes({}, {{0.f, 1.f}, {8.f, -1.f}});

  // Most positions follow from a few sums. A short score shows 8 beats, so 800 px give 100 px a
  // beat, and x = 306 is (306 - 56) / 100 = beat 2.5. The 13 rows of 60..72 would be about 23 px
  // on 300 px, so they are capped at 22; they end at 28 + 286 = 314 and leave 14 px without a
  // pitch. A note is drawn 1.5 px lower than its row, so at y 72 it is hit up to 92.5. Rows in
  // pairs, such as 7 and 7.01 px, fix on which side a limit falls.
  const Row rows[] = {
      // Pitch ranges.
      {"a score without notes shows 60..72", Ask::Range, none, 0, 0, "60..72"},
      {"two pitches of margin", Ask::Range, c4, 0, 0, "58..62"},
      {"a note at pitch 1 floors lo at 0", Ask::Range, score_of({{0, 1, 0.f, 1.f}}), 0, 0, "0..3"},
      {"a note at 126 caps hi at 127", Ask::Range, score_of({{0, 126, 0.f, 1.f}}), 0, 0,
       "124..127"},
      {"hidden tracks count", Ask::Range, hidden_first_track(), 0, 0, "62..66"},
      {"a pitch above 127 from a file keeps lo at most hi", Ask::Range,
       score_of({{0, 200, 0.f, 1.f}}), 0, 0, "127..127"},
      {"offset +50 pushes 48..84 back under 127", Ask::Range, span, 0, 0, "91..127", 856, 328, 50},
      {"offset -100 pushes it up from 0", Ask::Range, span, 0, 0, "0..36", 856, 328, -100},
      {"offset -10 just scrolls", Ask::Range, span, 0, 0, "38..74", 856, 328, -10},
      {"the largest offset keeps the span", Ask::Range, span, 0, 0, "91..127", 856, 328, kMax},
      {"the smallest offset keeps the span", Ask::Range, span, 0, 0, "0..36", 856, 328, kMin},
      // The grid.
      {"13 rows on 300 px are capped at 22 px", Ask::Grid, none, 0, 0,
       "grid 800x300 at 56,28: rows 22 px, 100 px a beat"},
      {"128 rows on 500 px are floored at 8 px", Ask::Grid, full, 0, 0,
       "grid 800x500 at 56,28: rows 8 px, 100 px a beat", 856, 528},
      {"100 beats on 800 px are 24 px each", Ask::Grid, score_of({{0, 60, 99.f, 1.f}}), 0, 0,
       "grid 800x300 at 56,28: rows 22 px, 24 px a beat"},
      {"a canvas 56 px wide has no grid", Ask::Grid, c4, 0, 0, "none", 56, 328},
      {"a canvas 28 px high has no grid", Ask::Grid, c4, 0, 0, "none", 856, 28},
      // The ruler.
      {"the ruler at beat 2.5", Ask::Header, none, 306, 10, "beat 2.5"},
      {"the ruler's left end is beat 0", Ask::Header, none, 56, 0, "beat 0"},
      {"x = 56 + width is still the ruler", Ask::Header, none, 856, 27, "beat 8"},
      {"past the right edge", Ask::Header, none, 856.01f, 10, "none"},
      {"y = 28 is the grid, not the ruler", Ask::Header, none, 306, 28, "none"},
      {"the key column's corner", Ask::Header, none, 55, 10, "none"},
      {"no ruler without a grid (56 px)", Ask::Header, none, 56, 10, "none", 56, 328},
      {"no ruler without a grid (28 px)", Ask::Header, none, 56, 10, "none", 856, 28},
      {"a NaN press", Ask::Header, none, std::numeric_limits<float>::quiet_NaN(), 10, "none"},
      // Cells.
      {"the top row is hi", Ask::Cell, none, 106, 28, "pitch 72 at beat 0.5"},
      {"the last row's bottom pixel", Ask::Cell, none, 106, 313.9f, "pitch 60 at beat 0.5"},
      {"the 14 px below the last row are no pitch", Ask::Cell, none, 106, 314, "none"},
      {"the grid's bottom edge is no pitch either", Ask::Cell, none, 106, 328, "none"},
      {"x = 56 + width is still a cell", Ask::Cell, none, 856, 30, "pitch 72 at beat 8"},
      {"the key column is no cell", Ask::Cell, none, 50, 30, "none"},
      {"the ruler is no cell", Ask::Cell, none, 106, 27.9f, "none"},
      {"no cell without a grid (56 px)", Ask::Cell, none, 56, 30, "none", 56, 328},
      {"no cell without a grid (28 px)", Ask::Cell, none, 56, 28, "none", 856, 28},
      // Notes.
      {"a note's left and top edges are inside", Ask::Note, c4, 156, 72, "note 0 of track 0"},
      {"a note's right edge is outside", Ask::Note, c4, 256, 80, "none"},
      {"just left of it is inside", Ask::Note, c4, 255.9f, 80, "note 0 of track 0"},
      {"a note 22 px high is 20.5 px to hit", Ask::Note, c4, 200, 92.4f, "note 0 of track 0"},
      {"below its 20.5 px", Ask::Note, c4, 200, 92.5f, "none"},
      {"a 0.1 px note is hit 1.4 px right of its start", Ask::Note, tiny, 157.4f, 80,
       "note 0 of track 0"},
      {"and not 1.5 px right of it", Ask::Note, tiny, 157.5f, 80, "none"},
      {"in 8 px rows a note is 6.5 px high", Ask::Note, full, 60, 34.4f, "note 1 of track 0", 856,
       528},
      {"and not 6.5 px down", Ask::Note, full, 60, 34.5f, "none", 856, 528},
      {"overlapping notes: track 0's, lowest track first", Ask::Note, overlap, 260, 72,
       "note 0 of track 0"},
      {"track 2's note past track 0's", Ask::Note, overlap, 400, 72, "note 0 of track 2"},
      {"a note of a hidden track is found", Ask::Note, hidden_first_track(), 260, 80,
       "note 0 of track 0"},
      // 60..62 scrolled 10 up shows 68..74 in 22 px rows; pitch 60 would lie at y 336..356.
      {"a note below lo is not found where it would lie", Ask::Note,
       score_of({{0, 60, 1.f, 1.f}, {0, 62, 1.f, 1.f}}), 200, 340, "none", 856, 528, 10},
      {"no note without a grid (56 px)", Ask::Note, c4, 56, 72, "none", 56, 328},
      {"no note without a grid (28 px)", Ask::Note, c4, 56, 28, "none", 856, 28},
      // Automation points (the plot is 6 px inside the grid: y 34..322).
      {"volume 2.0 sits on the plot's top edge", Ask::Dot, dots, 256, 34,
       "volume point 0 of track 0 (2, 2)"},
      {"pan -1 on its bottom edge", Ask::Dot, dots, 456, 322, "pan point 0 of track 0 (4, -1)"},
      {"a point 7 px away is hit", Ask::Dot, dots, 263, 34, "volume point 0 of track 0 (2, 2)"},
      {"7.01 px away is not", Ask::Dot, dots, 263.01f, 34, "none"},
      {"no point without a grid (56 px)", Ask::Dot, dots, 56, 34, "none", 56, 328},
      {"no point without a grid (28 px)", Ask::Dot, dots, 56, 28, "none", 856, 28},
      // Automation curves.
      {"a curve 5 px below the pointer", Ask::Line, curves, 300, 183,
       "volume curve at beat 2.44 = 0.75"},
      {"5 px above", Ask::Line, curves, 300, 173, "volume curve at beat 2.44 = 0.75"},
      {"5.01 px away", Ask::Line, curves, 300, 183.01f, "none"},
      {"the pan curve when there is no volume lane", Ask::Line, pan_only, 456, 178,
       "pan curve at beat 4 = 0"},
      {"outside the lane", Ask::Line, curves, 857, 178, "none"},
      {"no curve without a grid (56 px)", Ask::Line, curves, 56, 178, "none", 56, 328},
      {"no curve without a grid (28 px)", Ask::Line, curves, 56, 28, "none", 856, 28},
  };
  // The count does see this thread's allocations.
  std::vector<std::string> kept;
  // If the counter were not working, the zero expected for each row would hold for any code. A
  // string of 100 characters is too long for the usual in-place buffer, so this must allocate.
  ASSERT_GT(korin_test::count_allocations([&] { kept.emplace_back(100, 'x'); }).news, 0u);

  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Answer answer;
    // Only the question runs inside the count. The answer is declared outside and assigned within,
    // so copying the result into the variant also has to do without the heap.
    const korin_test::Allocations made = korin_test::count_allocations([&] { answer = ask(r); });
    EXPECT_EQ(name(answer), r.expected);
    EXPECT_EQ(made.news, 0u);
  }
}

}  // namespace
