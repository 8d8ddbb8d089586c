/*
 * Checks the icon set as a whole: values and names, the shape of the drawings, and the lookup from
 * glyph to icon. Most tests walk through all icons or a table of cases and label failures with the
 * icon's name. The drawing tests count path elements by position, so adding or removing a single
 * element in a drawing can break an index or a size here even if the picture looks right. The last
 * test tries every Unicode scalar value against the lookup.
 */
#include "vistral_icons/icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "plat/unicode/text.hpp"

namespace vistral_icons {
namespace {

using plat::vector::PathEl;
using plat::vector::Point;
using Kind = PathEl::Kind;

// Dereferencing relies on from_value accepting every value below kCount.
std::vector<Icon> all_icons() {
  std::vector<Icon> out;
  for (std::size_t v = 0; v < Icon::kCount; ++v)
    out.push_back(*Icon::from_value(v));
  return out;
}

// Compares x and y separately, each within the tolerance. A tolerance of 0 asks for exact
// equality.
void expect_near(Point got, Point want, double tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST(Icon, ValuesAndNamesFollowTheListAndNamesAreUnique) {
  // Spot checks from the first value to the last, so an entry inserted or removed between them
  // shifts the later ones and fails.
  const std::pair<Icon, std::size_t> values[] = {
      {Icon::file, 0},   {Icon::chevron_up, 11}, {Icon::settings, 21}, {Icon::play, 23},
      {Icon::clock, 55}, {Icon::circle, 99},     {Icon::eye, 119},
  };
  for (const auto& [icon, value] : values)
    EXPECT_EQ(icon.value(), value) << icon.name();
  EXPECT_EQ(Icon(Icon::file).name(), "file");
  EXPECT_EQ(Icon(Icon::chevron_right).name(), "chevron_right");
  EXPECT_EQ(Icon(Icon::eye).name(), "eye");
  // The values run from 0 to 119, so 120 is the first one refused.
  EXPECT_EQ(Icon::from_value(120), std::nullopt);
  EXPECT_EQ(sizeof(Icon), 1u);

  std::set<std::string_view> names;
  for (Icon icon : all_icons()) {
    EXPECT_FALSE(icon.name().empty());
    // insert reports false in `second` when the name is already in the set.
    EXPECT_TRUE(names.insert(icon.name()).second) << icon.name() << " twice";
  }
}

TEST(Icon, EveryDrawingIsShortAndStaysOnTheGrid) {
  // The icons that leave the band from 2 to 22. The comparison below works both ways, so one that
  // is brought back inside must also leave this set.
  const std::set<Icon::Id> wider = {Icon::folder_open, Icon::bandage, Icon::duplicate};
  std::vector<std::string_view> longest;
  for (Icon icon : all_icons()) {
    SCOPED_TRACE(icon.name());
    const BezPath path = icon.path();
    // Stops the test here, since path[0] and the value of the control box need at least one
    // element.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0].kind, Kind::MoveTo);
    EXPECT_LE(path.size(), 75u);
    // Collects the drawings that reach the limit. Palette alone may: its last ring starts at
    // element 64 and has 11 points, which makes 75.
    if (path.size() == 75) longest.push_back(icon.name());
    // This box also covers the handles of curves, so a handle outside the grid counts even where
    // the curve itself stays inside.
    const plat::vector::Rect box = path.control_box().value();
    EXPECT_GE(box.x0, 1.8);
    EXPECT_LE(box.x1, 23.0);
    EXPECT_GE(box.y0, 1.8);
    EXPECT_LE(box.y1, 22.2);
    const bool inside = box.x0 >= 2.0 && box.x1 <= 22.0 && box.y0 >= 2.0 && box.y1 <= 22.0;
    EXPECT_EQ(inside, !wider.contains(icon.id()));
    EXPECT_EQ(path, icon.path()) << "built afresh, the same every time";
  }
  EXPECT_EQ(longest, std::vector<std::string_view>{"palette"});
}

// Where the rings are, as the drawing table writes them: ring(cx, cy; r; n) at element `at`.
struct Ring {
  Icon icon;
  // Index of the ring's first element in the whole path. Elements added before the ring in its
  // drawing shift it.
  std::size_t at;
  double cx, cy, r;
  // Number of sides. The ring takes n + 1 elements, because the last one returns to the start.
  std::size_t n;
};
// Where rings follow each other, each index is the previous one plus n + 1: the three dots of
// more, with 12 sides each, start at 0, 13 and 26.
const Ring kRings[] = {
    {Icon::search, 0, 10.5, 10.5, 5.5, 24}, {Icon::info, 0, 12, 12, 9, 32},
    {Icon::error, 0, 12, 12, 9, 32},        {Icon::settings, 17, 12, 12, 3, 16},
    {Icon::more, 0, 6, 12, 1.5, 12},        {Icon::more, 13, 12, 12, 1.5, 12},
    {Icon::more, 26, 18, 12, 1.5, 12},      {Icon::record, 0, 12, 12, 5, 20},
    {Icon::camera, 9, 12, 13, 3.5, 16},     {Icon::gauge, 0, 12, 13, 6, 20},
    {Icon::image, 5, 8.5, 9.5, 1.6, 12},    {Icon::music, 4, 7, 18, 2, 14},
    {Icon::music, 19, 17, 16, 2, 14},       {Icon::globe, 0, 12, 12, 9, 32},
    {Icon::user, 0, 12, 8, 4, 24},          {Icon::clock, 0, 12, 12, 8.5, 28},
    {Icon::palette, 0, 12, 12, 8.5, 28},    {Icon::palette, 29, 12, 16.5, 1.8, 12},
    {Icon::palette, 42, 8.3, 9, 1, 10},     {Icon::palette, 53, 12, 7.4, 1, 10},
    {Icon::palette, 64, 15.7, 9.4, 1, 10},  {Icon::key, 0, 8, 8, 3.5, 18},
    {Icon::scissors, 0, 7.5, 18, 2.6, 20},  {Icon::scissors, 21, 16.5, 18, 2.6, 20},
    {Icon::mask, 5, 15.5, 15.5, 5, 28},     {Icon::invert, 0, 12, 12, 8.5, 32},
    {Icon::brightness, 0, 12, 12, 4.5, 24}, {Icon::color_wheel, 0, 12, 12, 8.5, 32},
    {Icon::eye, 4, 12, 12, 3.2, 20},
};

TEST(Icon, RingsArePolygonsThatEndOnTheirFirstPointAndNeverClose) {
  for (const Ring& ring : kRings) {
    const std::string what = std::string(ring.icon.name()) + " at " + std::to_string(ring.at);
    const BezPath path = ring.icon.path();
    // Ensures that the ring's n + 1 elements exist before they are read by index.
    ASSERT_LE(ring.at + ring.n + 1, path.size()) << what;
    EXPECT_EQ(path[ring.at].kind, Kind::MoveTo) << what;
    // Angle 0 points right, so the first vertex is at (cx + r, cy).
    expect_near(path[ring.at].end(), {ring.cx + ring.r, ring.cy}, 1e-12, what + " starts at 0");
    for (std::size_t i = 1; i <= ring.n; ++i) {
      const PathEl& el = path[ring.at + i];
      ASSERT_EQ(el.kind, Kind::LineTo) << what;
      const double angle =
          2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(ring.n);
      expect_near(el.end(),
                  {ring.cx + ring.r * std::cos(angle), ring.cy + ring.r * std::sin(angle)}, 1e-12,
                  what);
    }
    // The last point is computed from a full turn and not copied from the first, so the two may
    // differ by rounding.
    expect_near(path[ring.at + ring.n].end(), path[ring.at].end(), 1e-9, what + " ends");
    const std::size_t after = ring.at + ring.n + 1;
    // A ring may end the drawing. If something follows, it must start a new subpath; a ClosePath
    // here would mean the ring was closed.
    if (after < path.size()) {
      EXPECT_EQ(path[after].kind, Kind::MoveTo) << what << " is not closed";
    }
  }
  const BezPath record = Icon(Icon::record).path();
  EXPECT_EQ(record.size(), 21u);
}

TEST(Icon, DrawingsBuiltOnOthersRepeatThem) {
  const BezPath file = Icon(Icon::file).path();
  const BezPath file_text = Icon(Icon::file_text).path();
  EXPECT_EQ(file.size(), 9u);
  // Asserted before the comparison below, because std::equal gets no end for the second range and
  // would read past a shorter one.
  ASSERT_EQ(file_text.size(), 15u);
  EXPECT_TRUE(
      std::equal(file.elements().begin(), file.elements().end(), file_text.elements().begin()));

  const BezPath marquee = Icon(Icon::marquee).path();
  const BezPath select_all = Icon(Icon::select_all).path();
  EXPECT_EQ(marquee.size(), 20u);
  ASSERT_EQ(select_all.size(), 23u);
  EXPECT_TRUE(std::equal(marquee.elements().begin(), marquee.elements().end(),
                         select_all.elements().begin()));
}

TEST(Icon, ChevronsAreTheUpChevronTurnedAboutTheCentre) {
  // A quarter turn clockwise about (12, 12) takes (x, y) to (24 - y, x), so (6, 14) becomes (10,
  // 6), the first point of the right chevron. The order of the points is checked too.
  const std::pair<Icon, std::array<Point, 3>> cases[] = {
      {Icon::chevron_up, {{{6, 14}, {12, 8}, {18, 14}}}},
      {Icon::chevron_down, {{{18, 10}, {12, 16}, {6, 10}}}},
      {Icon::chevron_left, {{{14, 18}, {8, 12}, {14, 6}}}},
      {Icon::chevron_right, {{{10, 6}, {16, 12}, {10, 18}}}},
  };
  for (const auto& [icon, points] : cases) {
    const BezPath path = icon.path();
    ASSERT_EQ(path.size(), 3u) << icon.name();
    EXPECT_EQ(path[0].kind, Kind::MoveTo);
    for (std::size_t i = 0; i < 3; ++i)
      expect_near(path[i].end(), points[i], 1e-12, std::string(icon.name()));
  }
}

TEST(Icon, ConstructedDrawingsMatchTheirReferencePoints) {
  // The circle is an ellipse of four cubics, 17 wide and 13 high, not a ring.
  const BezPath circle = Icon(Icon::circle).path();
  ASSERT_EQ(circle.size(), 6u);
  for (std::size_t i = 1; i <= 4; ++i)
    EXPECT_EQ(circle[i].kind, Kind::CurveTo);
  EXPECT_EQ(circle[5].kind, Kind::ClosePath);
  EXPECT_EQ(circle.control_box(), (plat::vector::Rect{3.5, 5.5, 20.5, 18.5}));

  // The gear: 16 vertices every 22.5°, alternately 9.5 and 6.5 from the centre, closed.
  const BezPath gear = Icon(Icon::settings).path();
  // Sixteen vertices and the closing element make 17, and the hub's ring of 16 sides makes another
  // 17.
  ASSERT_EQ(gear.size(), 17u + 17u);
  expect_near(gear[0].end(), {21.5, 12}, 0, "vertex 0");
  // At 22.5° and 6.5 from the centre: 12 + 6.5 cos 22.5° = 18.005 and 12 + 6.5 sin 22.5° = 14.487.
  expect_near(gear[1].end(), {18.005216961, 14.487442311}, 1e-9, "vertex 1");
  expect_near(gear[2].end(), {18.717514421, 18.717514421}, 1e-9, "vertex 2");
  expect_near(gear[4].end(), {12, 21.5}, 1e-9, "vertex 4");
  expect_near(gear[8].end(), {2.5, 12}, 1e-9, "vertex 8");
  EXPECT_EQ(gear[16].kind, Kind::ClosePath);

  // The power arc: 28 steps of radius 7 about (12, 13), its 1.1 rad gap centred on straight up.
  const BezPath power = Icon(Icon::power).path();
  // The 28 steps of the arc give 29 points, and the upright stroke adds two elements.
  ASSERT_EQ(power.size(), 29u + 2u);
  const Point first = power[0].end();
  const Point last = power[28].end();
  EXPECT_NEAR(first.x + last.x, 24.0, 1e-9) << "mirror images about x = 12";
  EXPECT_NEAR(first.y, last.y, 1e-9);
  // The centre is at y = 13 and y grows downwards, so a smaller y puts the gap at the top.
  EXPECT_LT(first.y, 13.0);
  EXPECT_NEAR(std::hypot(first.x - last.x, first.y - last.y), 7.317621205, 1e-9)
      << "the chord of 1.1 rad: 14 sin 0.55";
  expect_near(power[29].end(), {12, 4}, 0, "the stroke");

  // Refresh: the arrowhead's middle point is the arc's end T.
  const BezPath refresh = Icon(Icon::refresh).path();
  // An arc of 24 steps gives 25 points, and the arrowhead adds three.
  ASSERT_EQ(refresh.size(), 25u + 3u);
  const Point tip{7.880492, 17.659475};
  expect_near(refresh[24].end(), tip, 1e-6, "arc end");
  expect_near(refresh[25].end(), {6.280492, 15.759475}, 1e-6, "arrow start");
  expect_near(refresh[26].end(), refresh[24].end(), 1e-12, "arrow tip");
  expect_near(refresh[27].end(), {10.080492, 16.959475}, 1e-6, "arrow end");
}

TEST(Glyph, OneSymbolTrimmedOfWhiteSpaceAndEmojiSelectors) {
  struct Case {
    const char* what;
    std::string_view text;
    std::optional<Icon> want;
  };
  // The texts without a result fail in different ways: nothing is left after trimming, more than
  // one scalar remains, the bytes are not valid UTF-8, or the scalar is not in the table.
  const Case cases[] = {
      {"spaces, play, selector, spaces", "  \u25B6\uFE0F  ", Icon::play},
      {"play and two selectors", "\u25B6\uFE0F\uFE0F", Icon::play},
      {"a space before the selector stays", "\u25B6 \uFE0F", std::nullopt},
      {"empty", "", std::nullopt},
      {"only white space", " \t\n\u3000", std::nullopt},
      {"only a selector", "\uFE0F", std::nullopt},
      {"plus", "+", Icon::plus},
      {"the letter x", "x", std::nullopt},
      {"two plus signs", "++", std::nullopt},
      {"text presentation is not removed", "+\uFE0E", std::nullopt},
      {"zero-width space is not white space", "\u200B+", std::nullopt},
      {"no-break space", "\u00A0\u2699\u00A0", Icon::settings},
      {"ideographic space", "\u3000\U0001F4BE\u3000", Icon::save},
      {"gear with selector", "\u2699\uFE0F", Icon::settings},
      {"check marks", "\u2713", Icon::check},
      {"heavy check mark", "\u2714", Icon::check},
      {"double triangles skip", "\u23E9", Icon::skip_forward},
      {"double triangles back", "\u23EA", Icon::skip_back},
      {"end of a range", "\u2717", Icon::x},
      {"inside a range", "\U0001F50F", Icon::lock},
      {"between two clocks", "\U0001F551", std::nullopt},
      {"a clock", "\U0001F552", Icon::clock},
      {"not UTF-8", "\xFF", std::nullopt},
      {"plus then a stray byte", "+\xFF", std::nullopt},
      {"a cut-off play", "\xE2\x96", std::nullopt},
      {"an overlong plus", "\xC0\xAB", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Icon::from_glyph(c.text), c.want) << c.what;
}

TEST(Glyph, OneHundredSeventyScalarValuesMapToSixtyTwoIcons) {
  std::size_t mapped = 0;
  std::set<Icon::Id> icons;
  std::vector<char32_t> ascii;
  // Goes through the whole code space, so a glyph mapped by mistake shows up in the totals even if
  // no case above names it.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values and have no valid UTF-8 form.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    plat::unicode::append_utf8(text, c);
    if (const std::optional<Icon> icon = Icon::from_glyph(text)) {
      ++mapped;
      icons.insert(icon->id());
      if (c < 0x80) ascii.push_back(c);
    }
  }
  EXPECT_EQ(mapped, 170u);
  // Counts distinct icons, which equals the number of rows in the glyph table.
  EXPECT_EQ(icons.size(), 62u);
  // Of the ASCII characters only the plus sign may give an icon, so a one-letter text such as "x"
  // stays text.
  EXPECT_EQ(ascii, std::vector<char32_t>{U'+'});
}

}  // namespace
}  // namespace vistral_icons
