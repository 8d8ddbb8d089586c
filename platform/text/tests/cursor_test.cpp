/*
 * Turns points into cursors and cursors into selections on small laid-out texts. Most cases use a
 * monospaced font, so x can be written in multiples of one advance and the expected byte index
 * counted by hand. Where an index is both the end of one line and the start of the next, the
 * affinity tells the two places apart.
 */
#include "plat/text/cursor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fonts.hpp"

namespace plat::text {
namespace {

using text_test::Fonts;
using text_test::lay_out;

std::vector<StyleProperty> mono() {
  // The 20 px here and in kAdvance must stay the same.
  return {prop::FontStack{parse_font_stack("Liberation Mono")}, prop::FontSize{20.f}};
}

// Liberation Mono: every character is 1229/2048 em wide.
constexpr float kAdvance = 20.f * 1229.f / 2048.f;

TEST(Cursor, FromPointTakesTheNearestClusterEdge) {
  Fonts f;
  // Three lines: bytes 0 to 5 with the newline, 5 to 10 with the blank, and 10 to 14. Nine
  // characters take about 108 px, so the second part breaks at its blank.
  const Paragraph p = lay_out(f.fonts, "abcd\nefgh ijkl", mono(), 60.f);
  ASSERT_EQ(p.lines().size(), 3u);
  ASSERT_NEAR(p.width(), 4 * kAdvance, 1e-3);
  const float line = p.lines()[0].metrics.line_height;
  struct Case {
    float x;
    float y;
    Cursor want;
  };
  const Case cases[] = {
      {-5.f, 2.f, {0, Affinity::Downstream}},                    // left of the text
      {kAdvance * 0.4f, 2.f, {0, Affinity::Downstream}},         // left half of "a"
      {kAdvance * 0.6f, 2.f, {1, Affinity::Upstream}},           // right half of "a"
      {kAdvance * 2.5f + 1.f, 2.f, {3, Affinity::Upstream}},     // right half of "c"
      {500.f, 2.f, {4, Affinity::Upstream}},                     // past the end: before "\n"
      {kAdvance * 0.2f, line + 2.f, {5, Affinity::Downstream}},  // second line
      {500.f, line + 2.f, {10, Affinity::Upstream}},             // soft end, after the blank
      {1.f, 500.f, {10, Affinity::Downstream}},                  // below: the last line
      {1.f, -50.f, {0, Affinity::Downstream}},                   // above: the first line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cursor::from_point(p, c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

TEST(Cursor, EmptyLinesAndTextGiveTheirStart) {
  Fonts f;
  const Paragraph empty = lay_out(f.fonts, "", mono());
  EXPECT_EQ(Cursor::from_point(empty, 10.f, 10.f), (Cursor{0, Affinity::Downstream}));
  // The empty line holds only the newline at byte 2; a point far to its right still gives 2.
  const Paragraph p = lay_out(f.fonts, "a\n\nb", mono());
  const float line = p.lines()[0].metrics.line_height;
  EXPECT_EQ(Cursor::from_point(p, 30.f, line * 1.5f).index, 2u);
}

TEST(Cursor, RightToLeftEdgesAreMirrored) {
  Fonts f;
  const std::vector<StyleProperty> props = {prop::FontStack{parse_font_stack("DejaVu Sans")},
                                            prop::FontSize{20.f}};
  // Three letters of two bytes each, so the logical end is 6.
  const Paragraph p = lay_out(f.fonts, "\u05D0\u05D1\u05D2", props);
  ASSERT_TRUE(p.is_rtl());
  // The leftmost point is the logical end, the rightmost the start.
  EXPECT_EQ(Cursor::from_point(p, -1.f, 5.f), (Cursor{6, Affinity::Upstream}));
  EXPECT_EQ(Cursor::from_point(p, p.full_width() + 1.f, 5.f), (Cursor{0, Affinity::Downstream}));
}

TEST(Selection, ExtendKeepsTheAnchor) {
  Fonts f;
  const Paragraph p = lay_out(f.fonts, "hello world", mono());
  // 6.1 advances is in the left part of character 6, so the anchor is 6; 2.9 below is in the right
  // part of character 2 and gives 3.
  const Selection start = Selection::collapsed(Cursor::from_point(p, kAdvance * 6.1f, 5.f));
  EXPECT_TRUE(start.is_collapsed());
  EXPECT_TRUE(start.geometry(p).empty());
  const Selection back = start.extend_to_point(p, kAdvance * 2.9f, 5.f);
  EXPECT_EQ(back.anchor, start.anchor);
  EXPECT_EQ(back.text_range(), (std::pair<std::size_t, std::size_t>{3, 6}));
  // Extends the backward selection, not the first one, to show that the anchor stays at 6 and the
  // range is still sorted when the moving end crosses it.
  const Selection forward = back.extend_to_point(p, kAdvance * 9.2f, 5.f);
  EXPECT_EQ(forward.anchor, start.anchor);
  EXPECT_EQ(forward.text_range(), (std::pair<std::size_t, std::size_t>{6, 9}));
  const auto rects = forward.geometry(p);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].x0, 6 * kAdvance, 1e-3);
  EXPECT_NEAR(rects[0].x1, 9 * kAdvance, 1e-3);
  EXPECT_EQ(rects[0].y0, 0.0);
  EXPECT_NEAR(rects[0].y1, p.height(), 1e-3);
}

TEST(Selection, RectanglesFollowLinesAndVisualPieces) {
  Fonts f;
  const Paragraph p = lay_out(f.fonts, "abcd efgh", mono(), 5 * kAdvance);
  ASSERT_EQ(p.lines().size(), 2u);
  // Bytes 2 to 7 are the last three characters of the first line, its blank included, and the
  // first two of the second.
  const Selection s{{2, Affinity::Downstream}, {7, Affinity::Downstream}};
  const auto rects = s.geometry(p);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].x0, 2 * kAdvance, 1e-3);
  EXPECT_NEAR(rects[0].x1, 5 * kAdvance, 1e-3);  // the hanging blank is highlighted too
  EXPECT_NEAR(rects[1].x0, 0.0, 1e-3);
  EXPECT_NEAR(rects[1].x1, 2 * kAdvance, 1e-3);
  EXPECT_NEAR(rects[1].y0, p.lines()[1].metrics.min_coord, 1e-3);

  // A selection across a direction change is two pieces on one line.
  const std::vector<StyleProperty> props = {prop::FontStack{parse_font_stack("DejaVu Sans")},
                                            prop::FontSize{20.f}};
  const Paragraph mixed = lay_out(f.fonts, "ab \u05D0\u05D1\u05D2", props);
  // Selects b, the blank and the first Hebrew letter. That letter is at the right end of its run,
  // so two unselected letters lie between the pieces.
  const Selection across{{1, Affinity::Downstream}, {5, Affinity::Downstream}};
  EXPECT_EQ(across.geometry(mixed).size(), 2u);
}

}  // namespace
}  // namespace plat::text
