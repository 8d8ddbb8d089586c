// The overview's painters read back from the scene: the ribbon's bands, lines and names, and a
// strip's grid, envelope, notes and playhead.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korin_app_vistral/overview_screen.hpp"
#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"
#include "test_colours.hpp"
#include "vistral_text/draw.hpp"

namespace {

namespace overview = korin_app_vistral::overview;
namespace pv = plat::vector;
using korin_test::rgba8;
using overview::NoteSpan;
using overview::Section;
using overview::Strip;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;
using vistral_test::commands;
using vistral_test::of_kind;

// The grid and centre line colours differ in alpha alone, 90 against 120, so a search by colour
// has to compare all four channels to tell the two kinds of line apart.
const pv::Color kGrid = rgba8(110, 112, 130, 90);
const pv::Color kCentre = rgba8(110, 112, 130, 120);
const pv::Color kPlayhead = rgba8(255, 240, 120, 230);
const korin_app_vistral::paint::TrackColour kBlue{96, 174, 240};

// Each call paints into a scene of its own with an engine of its own, so nothing carries over
// between cases. The commands come back in the order they were painted, which the name check below
// depends on.
std::vector<Cmd> ribbon(PaintRect rect, const std::vector<Section>& sections, float beats) {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  pv::Scene scene;
  overview::paint_section_ribbon(scene, engine, rect, sections, beats);
  return commands(scene);
}

std::vector<Cmd> strip(PaintRect rect, const Strip& data) {
  pv::Scene scene;
  overview::paint_strip(scene, rect, data);
  return commands(scene);
}

// Picks lines by exact colour, since a strip's grid, centre line and playhead are all strokes. A
// changed colour in the painter shows up here as a missing line, not as a wrong one.
std::vector<Cmd> strokes_of(const std::vector<Cmd>& cmds, const pv::Color& colour) {
  std::vector<Cmd> out;
  for (const Cmd& c : of_kind(cmds, Cmd::Kind::Stroke))
    if (c.color == colour) out.push_back(c);
  return out;
}

// For vertical lines only: the left edge of the bounds is then the line's own x. The bounds are
// read without a check, so each command passed in must have them.
std::vector<double> xs(const std::vector<Cmd>& lines) {
  std::vector<double> out;
  for (const Cmd& c : lines)
    out.push_back(c.bounds->x0);
  return out;
}

TEST(SectionRibbonPainter, NothingWithoutSectionsOrBeats) {
  const PaintRect r{10.f, 20.f, 160.f, 18.f};
  EXPECT_TRUE(ribbon(r, {}, 16.f).empty());
  // The scale is the ribbon's width divided by the beats, so a length of zero or less gives no
  // usable scale and even a valid section is not painted.
  EXPECT_TRUE(ribbon(r, {{"a", 0.f}}, 0.f).empty());
  EXPECT_TRUE(ribbon(r, {{"a", 0.f}}, -4.f).empty());
}

// Unsorted, one before beat 0: each band runs from its own start to the next one's in stored
// order, clamped to the ribbon; the names sit 5 px right and 3 px down of their band's start.
TEST(SectionRibbonPainter, BandsLinesAndNamesInStoredOrder) {
  const PaintRect r{10.f, 20.f, 160.f, 18.f};  // 10 px a beat over 16 beats
  const std::vector<Section> sections = {
      {"antes del cero", -4.f}, {"coro final", 8.f}, {"puente", 4.f}};
  const std::vector<Cmd> cmds = ribbon(r, sections, 16.f);
  struct Band {
    double x0, x1;  // the band's extent, whichever way it is drawn
    pv::Color colour;
    float width_limit;
  };
  // Worked from x = 10 + 10 × beat. The first section would start at −30, is clamped to 10 and
  // runs to the next start at 90; its name may take 90 − 10 − 8 = 72 px. The last one has no
  // successor and runs to the ribbon's end at 170, leaving 170 − 50 − 8 = 112 px. The two colours
  // alternate by stored position.
  const Band bands[] = {{10.0, 90.0, rgba8(74, 56, 104, 170), 72.f},
                        {50.0, 90.0, rgba8(56, 62, 96, 170), 0.f},  // 90 → 50: limit −48 → 0
                        {50.0, 170.0, rgba8(74, 56, 104, 170), 112.f}};
  // The lines need their own list because the second band runs backwards: it starts at 90, which
  // is the right edge of its bounds and not the left.
  const double starts[] = {10.0, 90.0, 50.0};

  const std::vector<Cmd> fills = of_kind(cmds, Cmd::Kind::Fill);
  const std::vector<Cmd> lines = of_kind(cmds, Cmd::Kind::Stroke);
  ASSERT_EQ(fills.size(), 3u);
  ASSERT_EQ(lines.size(), 3u);
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(sections[i].name);
    EXPECT_DOUBLE_EQ(fills[i].bounds->x0, bands[i].x0);
    EXPECT_DOUBLE_EQ(fills[i].bounds->x1, bands[i].x1);
    EXPECT_DOUBLE_EQ(fills[i].bounds->y0, 20.0);
    EXPECT_DOUBLE_EQ(fills[i].bounds->y1, 38.0);
    EXPECT_EQ(fills[i].color, bands[i].colour);
    EXPECT_FALSE(fills[i].even_odd);
    EXPECT_DOUBLE_EQ(lines[i].bounds->x0, starts[i]);
    EXPECT_DOUBLE_EQ(lines[i].bounds->x1, starts[i]);
    EXPECT_FLOAT_EQ(lines[i].line_width, 1.f);
    EXPECT_EQ(lines[i].color, rgba8(186, 150, 246, 170));

    // The name drawn as the block it should be: same glyph runs at the same places.
    pv::Scene expected;
    vistral_text::draw_block(expected, engine,
                             {.max_width = bands[i].width_limit,
                              .text = sections[i].name,
                              .color = rgba8(224, 214, 248, 245),
                              .x = starts[i] + 5.0,
                              .y = 23.0,
                              .size = 10.f,
                              .line_height = 1.f});
    std::vector<Cmd> want = of_kind(commands(expected), Cmd::Kind::Glyphs);
    // Without this, a name that produced no glyphs would match an equally empty result and the
    // comparison would prove nothing.
    ASSERT_FALSE(want.empty());
    std::vector<Cmd> got;
    std::size_t seen = 0;
    // A name has no tag that ties it to its section, so it is found by position: the glyph runs
    // after fill number i + 1 and before the next fill belong to section i. This holds only while
    // the painter finishes one section, name included, before it fills the next.
    for (std::size_t k = 0; k < cmds.size(); ++k) {
      if (cmds[k].kind == Cmd::Kind::Fill) ++seen;
      if (seen == i + 1 && cmds[k].kind == Cmd::Kind::Glyphs) got.push_back(cmds[k]);
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].transform, want[k].transform);
      EXPECT_EQ(got[k].color, want[k].color);
    }
  }
}

TEST(StripPainter, TooSmallDrawsNothing) {
  // The strip is given peaks and a playhead inside its length, so it has something to paint and
  // only the size can be the reason for an empty scene. A side of exactly 1 px already counts as
  // too small.
  Strip data{.wave = true, .peaks = std::vector<float>(1600, 0.5f), .playhead = 1.f};
  for (const PaintRect r : {PaintRect{0, 0, 1.f, 50.f}, PaintRect{0, 0, 300.f, 1.f},
                            PaintRect{0, 0, 0.5f, 0.5f}, PaintRect{0, 0, -3.f, 50.f}})
    EXPECT_TRUE(strip(r, data).empty()) << r.w << " × " << r.h;
}

TEST(StripPainter, GridEveryFourthBeatUpToTheEdgeOrBeat512) {
  struct Case {
    const char* name;
    float beats;
    float w;
    std::vector<double> lines;  // x of each grid line, the strip starting at x = 10
  };
  std::vector<double> long_piece;
  // 600 beats over 1200 px are 2 px a beat, so beat j lies at 10 + 2j. The last line, beat 512, is
  // at 1034, well short of the strip's right edge at 1210: the limit on beats ends the grid here,
  // not the width.
  for (int j = 0; j <= 512; j += 4)
    long_piece.push_back(10.0 + j * 2.0);
  // The short cases run at 50 px a beat. With eight beats the line at beat 8 falls on the edge, 10
  // + 400 = 410, and is kept; with ten beats the next one would be beat 12 at 610, past the edge
  // at 510, and is left out.
  const Case cases[] = {
      {"eight beats: the last on the right edge", 8.f, 400.f, {10.0, 210.0, 410.0}},
      {"600 beats stop at beat 512", 600.f, 1200.f, long_piece},
      {"negative beats: the line at 0 alone", -3.f, 400.f, {10.0}},
      {"ten beats", 10.f, 500.f, {10.0, 210.0, 410.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cmd> grid =
        strokes_of(strip({10.f, 5.f, c.w, 40.f}, Strip{.beats = c.beats}), kGrid);
    EXPECT_EQ(xs(grid), c.lines);
    for (const Cmd& g : grid) {
      EXPECT_FLOAT_EQ(g.line_width, 0.6f);
      EXPECT_DOUBLE_EQ(g.bounds->y0, 5.0);
      EXPECT_DOUBLE_EQ(g.bounds->y1, 45.0);
    }
  }
  EXPECT_EQ(long_piece.size(), 129u);
}

TEST(StripPainter, WaveformWithoutPeaksShowsGridAndCentreLineOnly) {
  // Peaks that are absent and peaks that are present but empty must look the same.
  for (const std::optional<std::vector<float>>& peaks :
       {std::optional<std::vector<float>>(), std::optional(std::vector<float>())}) {
    const std::vector<Cmd> cmds =
        strip({0.f, 0.f, 400.f, 60.f}, Strip{.wave = true, .peaks = peaks});
    // One letter for each command: three grid lines, at beats 0, 4 and 8 of the default length,
    // then the centre line. A fill for an empty envelope would add a letter.
    EXPECT_EQ(vistral_test::shape_of(cmds), "SSSS");
    const std::vector<Cmd> centre = strokes_of(cmds, kCentre);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0].bounds->y0, 30.0);
    EXPECT_EQ(centre[0].bounds->x1, 400.0);
  }
}

// One raised peak at a time shows which column reads it: column L reads peak ⌊L × 1600 / 400⌋,
// the last column the last peak. The envelope's top then lies A = h / 2 − 2 above the centre.
TEST(StripPainter, EnvelopeColumnsReadEveryFourthPeakAndTheLast) {
  const PaintRect r{20.f, 10.f, 400.f, 100.f};  // mid 60, A = 48
  struct Case {
    std::size_t raised;
    float value;
    double top;  // the envelope's highest y
  };
  // Column 37 reads peak 148 and column 38 peak 152, so a raised 149 is seen by neither and the
  // top stays on the centre at 60. Column 399 reads 1596; column 400 would read 1600, one past the
  // end, and takes 1599 instead. A peak of 1.5 is not clamped: 60 − 1.5 × 48 = −12, above the
  // strip's own top at 10.
  const Case cases[] = {{0, 1.f, 12.0},    {148, 1.f, 12.0},  {149, 1.f, 60.0},  {1596, 1.f, 12.0},
                        {1598, 1.f, 60.0}, {1599, 1.f, 12.0}, {800, 1.5f, -12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    std::vector<float> peaks(1600, 0.f);
    peaks[c.raised] = c.value;
    const std::vector<Cmd> cmds = strip(r, Strip{.wave = true, .peaks = peaks, .colour = kBlue});
    const std::vector<Cmd> fills = of_kind(cmds, Cmd::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, rgba8(96, 174, 240, 150));
    EXPECT_FALSE(fills[0].even_odd);
    EXPECT_DOUBLE_EQ(fills[0].bounds->y0, c.top);
    // The lower half mirrors the upper one about the centre line, so the bottom follows from the
    // top.
    EXPECT_DOUBLE_EQ(fills[0].bounds->y1, 60.0 + (60.0 - c.top));
    EXPECT_DOUBLE_EQ(fills[0].bounds->x0, 20.0);
    EXPECT_DOUBLE_EQ(fills[0].bounds->x1, 420.0);
    // A move, 401 points along the top and 401 back along the bottom, then the close.
    EXPECT_EQ(fills[0].path_elements, 1u + 401u + 401u + 1u);
  }
}

TEST(StripPainter, NotesInRowsBetweenTheirLowestAndHighestPitch) {
  struct Case {
    const char* name;
    std::vector<NoteSpan> notes;
    std::uint8_t lowest, highest;
    float h;
    std::vector<pv::Rect> rects;  // strip at (10, 0), 400 wide over 8 beats: 50 px a beat
  };
  // Rows share the height less 4 px above and below, 50 − 8 = 42, and there are at least two of
  // them. With pitches 60 and 61 each row is 21 px, so the lower note starts at 4 + 21 = 25. In
  // the low strip the 2 px are split into 13 rows and pitch 60 lies 12 rows down, at 4 + 24 / 13.
  // The note at beat 20 starts at 10 + 20 × 50 = 1010, beyond the strip's edge at 410, and is not
  // cut off.
  const Case cases[] = {
      {"one pitch uses the top band",
       {{60, 1.f, 2.f}},
       60,
       60,
       50.f,  // th 42, two rows, note height min(10, 21)
       {{60.0, 4.0, 160.0, 14.0}}},
      {"a range of 1 has two rows, the lower at th / 2",
       {{61, 0.f, 1.f}, {60, 2.f, 1.f}},
       60,
       61,
       50.f,
       {{10.0, 4.0, 60.0, 14.0}, {110.0, 25.0, 160.0, 35.0}}},
      {"a low strip keeps 1.5 px high notes",
       {{60, 0.f, 1.f}, {72, 0.f, 1.f}},
       60,
       72,
       9.f,  // th 2 over 13 rows
       {{10.0, 4.0 + 24.0 / 13.0, 60.0, 4.0 + 24.0 / 13.0 + 1.5}, {10.0, 4.0, 60.0, 5.5}}},
      {"a short note is 1.5 px wide, a late one still drawn",
       {{60, 1.f, 0.01f}, {60, 20.f, 1.f}},
       60,
       60,
       50.f,
       {{60.0, 4.0, 61.5, 14.0}, {1010.0, 4.0, 1060.0, 14.0}}},
      {"no notes", {}, 127, 0, 50.f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cmd> fills = of_kind(
        strip({10.f, 0.f, 400.f, c.h},
              Strip{.notes = c.notes, .lowest = c.lowest, .highest = c.highest, .colour = kBlue}),
        Cmd::Kind::Fill);
    // The notes are the only fills in a strip of this kind, and they come in stored order, so the
    // rectangles can be compared one by one.
    ASSERT_EQ(fills.size(), c.rects.size());
    for (std::size_t i = 0; i < fills.size(); ++i) {
      // The painter is given float values and a row height such as 2 / 13 has no exact form, hence
      // a small tolerance in place of equality.
      EXPECT_NEAR(fills[i].bounds->x0, c.rects[i].x0, 1e-4) << i;
      EXPECT_NEAR(fills[i].bounds->y0, c.rects[i].y0, 1e-4) << i;
      EXPECT_NEAR(fills[i].bounds->x1, c.rects[i].x1, 1e-4) << i;
      EXPECT_NEAR(fills[i].bounds->y1, c.rects[i].y1, 1e-4) << i;
      EXPECT_EQ(fills[i].color, rgba8(96, 174, 240, 240));
    }
  }
}

TEST(StripPainter, WaveformIgnoresNotesAndNotesIgnorePeaks) {
  const std::vector<NoteSpan> notes = {{60, 0.f, 1.f}};
  const std::vector<float> peaks(1600, 0.5f);
  const PaintRect r{0.f, 0.f, 400.f, 60.f};
  const auto wave = of_kind(strip(r, Strip{.wave = true,
                                           .notes = notes,
                                           .lowest = 60,
                                           .highest = 60,
                                           .peaks = peaks,
                                           .colour = kBlue}),
                            Cmd::Kind::Fill);
  ASSERT_EQ(wave.size(), 1u);
  // Either way there is a single fill, so the count cannot tell which was painted. The alpha can:
  // 150 is the envelope, 240 a note.
  EXPECT_EQ(wave[0].color.a, 150.f / 255.f);
  const auto midi = of_kind(strip(r, Strip{.wave = false,
                                           .notes = notes,
                                           .lowest = 60,
                                           .highest = 60,
                                           .peaks = peaks,
                                           .colour = kBlue}),
                            Cmd::Kind::Fill);
  ASSERT_EQ(midi.size(), 1u);
  EXPECT_EQ(midi[0].color.a, 240.f / 255.f);
}

TEST(StripPainter, PlayheadOnlyInsideTheStripAndLast) {
  struct Case {
    float beat;
    std::optional<double> x;
  };
  // At 50 px a beat, beat 3 lies at 10 + 150 = 160. Both ends belong to the strip, beat 0 at its
  // left edge and beat 8 at its right one; just outside them the line is dropped, not clamped to
  // the edge.
  const Case cases[] = {
      {-0.5f, std::nullopt}, {0.f, 10.0}, {3.f, 160.0}, {8.f, 410.0}, {8.1f, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beat);
    // The grid and the centre line are painted even without peaks, so there is something for the
    // playhead to come after.
    const std::vector<Cmd> cmds =
        strip({10.f, 0.f, 400.f, 40.f}, Strip{.wave = true, .playhead = c.beat});
    const std::vector<Cmd> heads = strokes_of(cmds, kPlayhead);
    if (!c.x) {
      EXPECT_TRUE(heads.empty());
      continue;
    }
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_DOUBLE_EQ(heads[0].bounds->x0, *c.x);
    EXPECT_FLOAT_EQ(heads[0].line_width, 1.6f);
    EXPECT_EQ(cmds.back().color, kPlayhead);  // over everything else
  }
}

TEST(TrackColour, SixColoursRepeating) {
  using korin_app_vistral::paint::track_colour;
  EXPECT_EQ(track_colour(0), kBlue);
  EXPECT_EQ(track_colour(5), (korin_app_vistral::paint::TrackColour{180, 140, 240}));
  // Equality six apart shows that the colours repeat, and comparing each with those before it
  // shows that no two of the six are alike, so the cycle is not shorter.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(track_colour(i + 6), track_colour(i));
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(track_colour(i), track_colour(j));
  }
}

}  // namespace
