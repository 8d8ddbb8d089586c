/*
 * Checks icon painting by two means: rasterized pixels for position and thickness, and encoded
 * scene data for exact equality. The pixel tests reduce an image to the box of pixels with alpha
 * of at least 128, so they depend on opaque ink. The clock tests read path elements by index or
 * compare encodings with those of the clock icon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plat/vector/png.hpp"
#include "raster.hpp"
#include "support/floats.hpp"
#include "vistral_icons/icon.hpp"

namespace vistral_icons::test {
namespace {

using korin_test::kNaN;
using plat::vector::PathEl;
using plat::vector::Point;
using plat::vector::Scene;

const Color kInk{0.1f, 0.2f, 0.3f, 1.f};

TEST(PaintIcon, CentresTheGridSquareInTheRectangle) {
  // The square of `stop` spans 7..17 on the grid; drawn at scale 1 in a 48 × 24 rectangle its
  // strokes of width 2 sit on x 19 and 29 (the grid at 12..36), in 24 × 48 on y 19 and 29.
  struct Case {
    const char* what;
    PaintRect rect;
    Box ink;
  };
  // The 48 × 24 rectangle holds a 24-pixel square with 12 spare pixels on either side, so the left
  // ink edge is 12 + 7 - 1 = 18. The last case has no spare room and just shifts the box by (10,
  // 20).
  const Case cases[] = {
      {"wide", {0, 0, 48, 24}, {18, 6, 30, 18}},
      {"tall", {0, 0, 24, 48}, {6, 18, 18, 30}},
      {"moved", {10, 20, 24, 24}, {16, 26, 28, 38}},
  };
  for (const Case& c : cases) {
    Scene scene;
    paint_icon(scene, c.rect, Icon::stop, kInk, 2.f);
    EXPECT_EQ(ink_box(rasterize(scene, 48, 48)), c.ink) << c.what;
  }
}

TEST(PaintIcon, TheStrokeWidthIsInGridUnits) {
  // minus is the line y = 12 from x 5 to 19: at scale 2 it lies on y 24, 4 pixels thick.
  Scene scene;
  paint_icon(scene, {0, 0, 48, 48}, Icon::minus, kInk, 2.f);
  const plat::vector::Pixmap image = rasterize(scene, 48, 48);
  for (std::uint32_t y = 18; y < 30; ++y) {
    // Column 24 is the middle of the line, clear of the round caps, so a row is either fully
    // covered or untouched.
    const std::uint8_t alpha = image.pixel(24, y)[3];
    if (y >= 22 && y < 26) {
      EXPECT_EQ(alpha, 255) << "row " << y;
    } else {
      EXPECT_EQ(alpha, 0) << "row " << y;
    }
  }
  EXPECT_EQ(ink_box(image), (Box{8, 22, 40, 26})) << "round caps reach 2 pixels past the ends";
}

TEST(PaintIcon, ARectangleWithoutAreaAddsNothing) {
  // NaN compares false with everything, so a check such as side <= 0 would let it pass; the last
  // two cases cover it alone and beside a negative width.
  const PaintRect cases[] = {
      {0, 0, 0, 24}, {0, 0, 24, 0}, {0, 0, -24, 24}, {0, 0, kNaN, kNaN}, {0, 0, -1, kNaN},
  };
  for (const PaintRect& r : cases) {
    Scene icon, clock;
    paint_icon(icon, r, Icon::play, kInk, 2.f);
    paint_clock_at(clock, r, kInk, 2.f, 3, 0);
    EXPECT_TRUE(is_empty(icon)) << r.w << " × " << r.h;
    EXPECT_TRUE(is_empty(clock)) << r.w << " × " << r.h;
  }
}

TEST(PaintIcon, EveryIconDrawsInsideItsSquare) {
  for (std::size_t v = 0; v < Icon::kCount; ++v) {
    const Icon icon = *Icon::from_value(v);
    Scene scene;
    // At scale 2 a line of width 1 adds 1 pixel on each side: 23 × 2 + 1 = 47 at the right, and
    // 22.2 × 2 + 1 = 45.4, hence pixel edge 46, at the bottom.
    paint_icon(scene, {0, 0, 48, 48}, icon, kInk, 1.f);
    const std::optional<Box> ink = ink_box(rasterize(scene, 48, 48));
    ASSERT_TRUE(ink) << icon.name();
    // The grid keeps within 1.8..23 × 1.8..22.2, and half a grid unit of line goes around it.
    EXPECT_GE(ink->x0, 2u) << icon.name();
    EXPECT_LE(ink->x1, 47u) << icon.name();
    EXPECT_GE(ink->y0, 2u) << icon.name();
    EXPECT_LE(ink->y1, 46u) << icon.name();
  }
}

// All 120 in value order, twelve to a row, for a person to look at.
TEST(PaintIcon, SheetOfEveryIcon) {
  constexpr std::uint32_t kCell = 48, kColumns = 12, kRows = 10;
  Scene scene;
  for (std::size_t v = 0; v < Icon::kCount; ++v) {
    // Icon 13 goes to column 1, row 1, so its cell starts at (48, 48); the inset of 6 leaves a
    // 36-pixel square, scale 1.5.
    const auto x = static_cast<float>(v % kColumns * kCell);
    const auto y = static_cast<float>(v / kColumns * kCell);
    paint_icon(scene, {x + 6, y + 6, 36, 36}, *Icon::from_value(v), {0.f, 0.f, 0.f, 1.f}, 1.6f);
  }
  plat::vector::Rasterizer rasterizer;
  const auto image =
      rasterizer.render(scene, kColumns * kCell, kRows * kCell, {1.f, 1.f, 1.f, 1.f});
  ASSERT_TRUE(image);
  const std::string path = std::string(KORIN_TEST_OUTPUT_DIR) + "/icons.png";
  EXPECT_TRUE(plat::vector::write_png(path, *image)) << path;
}

TEST(Clock, HandsShowTheTimeAndArgumentsWrap) {
  struct Case {
    std::uint8_t hours, minutes;
    Point hour_end, minute_end;
  };
  // The hands are 4.4 and 6.2 long around (12, 12). 15:90 wraps to 3 hours and 30 minutes with no
  // carry, which puts the hour hand at 90 + 15 = 105 degrees: x = 12 + 4.4 sin 105° ≈ 16.25.
  const Case cases[] = {
      {3, 0, {16.4, 12}, {12, 5.8}},
      {0, 30, {13.138803798, 7.749926364}, {12, 18.2}},    // the hour hand 15° past twelve
      {15, 90, {16.250073636, 13.138803798}, {12, 18.2}},  // 3:30
  };
  for (const Case& c : cases) {
    const BezPath path = path_clock_at(c.hours, c.minutes);
    const std::string what = std::to_string(c.hours) + ":" + std::to_string(c.minutes);
    // The ring's 29 elements come first, then a move and a line for each hand; the indexes below
    // rely on that order.
    ASSERT_EQ(path.size(), 29u + 4u) << what;
    EXPECT_EQ(path[29], PathEl::move_to({12, 12})) << what;
    EXPECT_NEAR(path[30].end().x, c.hour_end.x, 1e-9) << what;
    EXPECT_NEAR(path[30].end().y, c.hour_end.y, 1e-9) << what;
    EXPECT_EQ(path[31], PathEl::move_to({12, 12})) << what;
    EXPECT_NEAR(path[32].end().x, c.minute_end.x, 1e-9) << what;
    EXPECT_NEAR(path[32].end().y, c.minute_end.y, 1e-9) << what;
  }
  // 255 mod 12 is 3 and 255 mod 60 is 15.
  EXPECT_EQ(path_clock_at(255, 255), path_clock_at(3, 15));
  const BezPath ring = Icon(Icon::clock).path();
  const BezPath face = path_clock_at(10, 10);
  EXPECT_TRUE(
      std::equal(ring.elements().begin(), ring.elements().begin() + 29, face.elements().begin()))
      << "the clock icon's ring";
}

// Path data is left out, as the hands may point elsewhere; the rest pins placement, line width and
// colour.
TEST(Clock, IsStrokedExactlyAsAnIcon) {
  Scene clock, icon;
  paint_clock_at(clock, {5, 7, 30, 40}, kInk, 1.5f, 7, 45);
  paint_icon(icon, {5, 7, 30, 40}, Icon::clock, kInk, 1.5f);
  EXPECT_EQ(clock.encoding().transforms, icon.encoding().transforms);
  EXPECT_EQ(clock.encoding().styles, icon.encoding().styles);
  EXPECT_EQ(clock.encoding().draw_tags, icon.encoding().draw_tags);
  EXPECT_EQ(clock.encoding().draw_data, icon.encoding().draw_data);
}

}  // namespace
}  // namespace vistral_icons::test
