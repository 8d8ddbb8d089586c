/*
 * Checks where mask images are drawn and what they let through. The MaskLayer tests call
 * draw_mask_layer directly and read each tile's position and scale back from the recorded fills.
 * The MaskPixels tests paint a masked node through paint_range, rasterize it and sample one pixel
 * per quadrant, which covers alpha, luminance and the combination of two masks.
 */
#include "vistral_compositor/render/pintado.hpp"

#include <gtest/gtest.h>

#include "escena.hpp"
#include "support/text_engine.hpp"
#include "vistral_text/typesetter.hpp"

namespace vistral_compositor::test {
namespace {

using render::pintado::draw_mask_layer;
using Unit = MaskPlacement::Unit;
using Size = MaskPlacement::SizeKind;
using K = Cmd::Kind;

// Where each drawn tile's image lands: its top-left corner and scale.
struct Tile {
  // Taken from the fill's transform: x and y are its translation, sx and sy its scale per image
  // pixel.
  double x, y, sx, sy;
  bool operator==(const Tile&) const = default;
};

// Keeps drawing order, so the comparisons below also fix the order of the tiles, left to right.
std::vector<Tile> tiles(const plat::vector::Scene& scene) {
  std::vector<Tile> out;
  for (const Cmd& c : of_kind(commands(scene), K::Fill))
    out.push_back({c.transform.e, c.transform.f, c.transform.a, c.transform.d});
  return out;
}

TEST(MaskLayer, PlacementTable) {
  struct Case {
    const char* what;
    std::uint32_t iw, ih;
    std::optional<MaskPlacement> placement;
    std::vector<Tile> want;
  };
  const plat::vector::Rect target{0, 0, 100, 50};
  // In a 100 × 50 target, 50 % places a 30-wide image at (100 − 30) / 2 = 35, a share of the free
  // space and not of the width. A repeat from 40 steps back by 30 until it is at or before 0,
  // giving −20. An explicit 10 % width is 10 px, a scale of 0.5 for a 20-wide image, and auto
  // height takes the same scale. Cover uses the larger of the ratios 10 and 5, contain the
  // smaller.
  const Case cases[] = {
      {"no placement: stretched", 10, 10, std::nullopt, {{0, 0, 10, 5}}},
      {"natural, repeat x from 0",
       30,
       50,
       MaskPlacement{.size = Size::Natural, .repeat_x = true},
       {{0, 0, 1, 1}, {30, 0, 1, 1}, {60, 0, 1, 1}, {90, 0, 1, 1}}},
      {"repeat steps back from the position",
       30,
       50,
       MaskPlacement{.x = {Unit::Pixels, 40}, .size = Size::Natural, .repeat_x = true},
       {{-20, 0, 1, 1}, {10, 0, 1, 1}, {40, 0, 1, 1}, {70, 0, 1, 1}}},
      {"50 % without repeat",
       30,
       50,
       MaskPlacement{.x = {Unit::Percent, 50}, .size = Size::Natural},
       {{35, 0, 1, 1}}},
      {"explicit 0 by auto draws nothing",
       30,
       50,
       MaskPlacement{.size = Size::Explicit, .width = {Unit::Pixels, 0}},
       {}},
      {"explicit width, auto height keeps the aspect",
       20,
       10,
       MaskPlacement{.size = Size::Explicit, .width = {Unit::Percent, 10}},
       {{0, 0, 0.5, 0.5}}},
      {"cover", 10, 10, MaskPlacement{.size = Size::Cover}, {{0, 0, 10, 10}}},
      {"contain", 10, 10, MaskPlacement{.size = Size::Contain}, {{0, 0, 5, 5}}},
      {"half a pixel is not drawn",
       10,
       10,
       MaskPlacement{
           .size = Size::Explicit, .width = {Unit::Pixels, 0.5f}, .height = {Unit::Pixels, 10}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::vector::Scene scene;
    // A null placement selects stretching, which is why the optional becomes a pointer.
    draw_mask_layer(scene, solid_image(c.iw, c.ih, {255, 255, 255, 255}), target, Affine{},
                    c.placement ? &*c.placement : nullptr);
    EXPECT_EQ(tiles(scene), c.want);
  }
}

TEST(MaskLayer, AtMost4096TilesPerAxis) {
  const MaskPlacement p{.size = Size::Explicit,
                        .width = {Unit::Pixels, 1},
                        .height = {Unit::Pixels, 1},
                        .repeat_x = true,
                        .repeat_y = true};
  plat::vector::Scene scene;
  // 10,000 × 2 one-pixel tiles would fit; the row stops at 4,096.
  draw_mask_layer(scene, solid_image(1, 1, {255, 255, 255, 255}), {0, 0, 10000, 2}, Affine{}, &p);
  // The limit holds per axis: both rows are drawn, each cut at 4,096 tiles.
  EXPECT_EQ(tiles(scene).size(), 2u * 4096u);
  // A far position costs no stepping: the first tile is at or before 0.
  const MaskPlacement far{.x = {Unit::Pixels, 1e9f}, .size = Size::Natural, .repeat_x = true};
  // 1e9 is exactly representable as a float, so the positions below can be compared without a
  // tolerance.
  plat::vector::Scene one;
  draw_mask_layer(one, solid_image(30, 1, {255, 255, 255, 255}), {0, 0, 50, 1}, Affine{}, &far);
  const auto t = tiles(one);
  // 1e9 − ⌈1e9 / 30⌉ × 30 = −20.
  EXPECT_EQ(t, (std::vector<Tile>{{-20, 0, 1, 1}, {10, 0, 1, 1}, {40, 0, 1, 1}}));
}

// A 40 × 20 red node masked by two images: the left half opaque, and the top half opaque.
class MaskPixels : public ::testing::Test {
 protected:
  // The colour is white in all four pixels and just the alpha varies, so the same picture serves
  // both alpha and luminance masks.
  static plat::vector::ImageBrush half(bool left) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        // For left the opaque pixels are the column x = 0, otherwise the row y = 0.
        const bool on = left ? x == 0 : y == 0;
        px.insert(px.end(), {255, 255, 255, static_cast<std::uint8_t>(on ? 255 : 0)});
      }
    plat::vector::Image img;
    img.data = plat::vector::Blob(std::move(px));
    img.width = img.height = 2;
    return {img, plat::vector::Extend::Pad, plat::vector::Extend::Pad,
            plat::vector::ImageQuality::Low};
  }
  // Red where the content shows, over white: returns whether each quadrant is red
  // (top-left, top-right, bottom-left, bottom-right).
  std::array<bool, 4> shown(std::optional<MaskPlacement> placement,
                            std::optional<MaskCompose> second) {
    Arbol a;
    a.leaf(Rect{0, 0, 40, 20}, [&](MountedNode& n) {
      n.fill = kRed;
      n.raro_mut().mask = half(true);
      // Without a second mask the list stays empty and the first mask works alone.
      if (second) n.raro_mut().masks = {MaskLayer{half(false), *second}};
      n.raro_mut().mask_placement = placement;
    });
    plat::vector::Scene scene;
    render::rango::paint_range(scene, a.frame(), engine, 0, 1);
    const auto p = rasterize(scene, 40, 20);
    auto red = [&](std::uint32_t x, std::uint32_t y) {
      const auto c = p.pixel(x, y);
      // White has a high red channel too; the low green is what tells the node from the
      // background.
      return c[0] > 200 && c[1] < 60;
    };
    // Stretched over 40 × 20, the masks change at x = 20 and y = 10. The samples lie at least 5
    // pixels from those lines, so blending at the edges cannot affect them.
    return {red(5, 5), red(35, 5), red(5, 15), red(35, 15)};
  }
  vistral_text::TypesetterProsa engine = vistral_test::engine();
};

TEST_F(MaskPixels, AlphaModeIntersectAndSubtract) {
  // Full size covers the same area as no placement; it is here to carry the alpha flag.
  const MaskPlacement alpha{.size = Size::Explicit,
                            .width = {Unit::Percent, 100},
                            .height = {Unit::Percent, 100},
                            .alpha = true};
  using Q = std::array<bool, 4>;
  // The first mask opens the two left quadrants and the second the two top ones, so the results
  // below are set operations on {TL, BL} and {TL, TR}.
  EXPECT_EQ(shown(alpha, std::nullopt), (Q{true, false, true, false}));
  EXPECT_EQ(shown(alpha, MaskCompose::Intersect), (Q{true, false, false, false}));
  // Where the second is opaque and the first is not.
  EXPECT_EQ(shown(alpha, MaskCompose::Subtract), (Q{false, true, false, false}));
  // The union leaves out just the bottom right.
  EXPECT_EQ(shown(alpha, MaskCompose::Add), (Q{true, true, true, false}));
  // As Add, but without the top left, where both masks are opaque.
  EXPECT_EQ(shown(alpha, MaskCompose::Exclude), (Q{false, true, true, false}));
}

TEST_F(MaskPixels, LuminanceModeReadsBrightness) {
  // White opaque lets through, transparent (black in luminance) does not.
  using Q = std::array<bool, 4>;
  EXPECT_EQ(shown(std::nullopt, std::nullopt), (Q{true, false, true, false}));
}

}  // namespace
}  // namespace vistral_compositor::test
