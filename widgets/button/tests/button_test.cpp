// The button's node, its shading as a function of the fill, and its painter read back as commands.
#include "button/button.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace button::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

// The defaulted comparison is what lets EXPECT_EQ hold the message returned by a click against the
// expected one.
struct Msg {
  std::string what;
  bool operator==(const Msg&) const = default;
};

// The two fills differ in every colour channel, so swapping them would fail the node test. Radius
// 6 is large enough for the painter's inset to reach its upper limit of 1 px.
const ButtonPalette kDark{.bg = {0.1f, 0.12f, 0.16f, 1.f},
                          .bg_hover = {0.2f, 0.22f, 0.26f, 1.f},
                          .fg = {0.9f, 0.9f, 0.9f, 1.f},
                          .radius = 6.0};

// Both alphas fall linearly with luminance L: sheen 0.10 + 0.12 * (1 - L), highlight 0.22 + 0.20 *
// (1 - L). Black (L = 0) gives 0.22 and 0.42, white (L = 1) gives 0.10 and 0.22. The border blends
// towards white on dark fills and towards black on light ones, so the rows place the switch
// somewhere between red's 0.2126 and green's 0.7152.
TEST(ButtonShading, FollowsTheFillsLuminance) {
  struct Row {
    Color bg;
    Color border;
    float top, highlight;
  };
  for (const Row& row : {
           // Black: 16 % towards white, the strongest sheen and highlight.
           Row{{0.f, 0.f, 0.f, 1.f}, {0.16f, 0.16f, 0.16f, 1.f}, 0.22f, 0.42f},
           // White: 14 % towards black, the faintest.
           Row{{1.f, 1.f, 1.f, 1.f}, {0.86f, 0.86f, 0.86f, 1.f}, 0.10f, 0.22f},
           // Alpha is kept; pure green (L = 0.7152) counts as light.
           Row{{0.f, 1.f, 0.f, 0.5f}, {0.f, 0.86f, 0.f, 0.5f}, 0.10f + 0.12f * (1.f - 0.7152f),
               0.22f + 0.2f * (1.f - 0.7152f)},
           // Pure red (L = 0.2126) counts as dark.
           Row{{1.f, 0.f, 0.f, 1.f}, {1.f, 0.16f, 0.16f, 1.f}, 0.10f + 0.12f * 0.7874f,
               0.22f + 0.2f * 0.7874f},
       }) {
    const ButtonShading s = button_shading(row.bg);
    EXPECT_NEAR(s.border.r, row.border.r, 1e-6);
    EXPECT_NEAR(s.border.g, row.border.g, 1e-6);
    EXPECT_NEAR(s.border.b, row.border.b, 1e-6);
    // Alpha is compared exactly, unlike the blended channels, which carry rounding.
    EXPECT_EQ(s.border.a, row.border.a);
    EXPECT_NEAR(s.sheen_top_alpha, row.top, 1e-6);
    EXPECT_NEAR(s.highlight_alpha, row.highlight, 1e-6);
  }
}

TEST(Button, NodeCarriesFillShadowBorderTextAndClick) {
  ViewProbe p(button_view<Msg>("Guardar", kDark, Msg{"guardar"}), 200.f, 100.f);
  // The whole button is one node, so fill, text, role and click are all looked up at index 0. A
  // different count stops the test before that index is used.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p.rect(0).w, 200.f);
  // The width follows the 200 px window while the height stays 30 in a window 100 px high.
  EXPECT_EQ(p.rect(0).h, 30.f);
  const auto& n = p.node(0);
  EXPECT_EQ(n.fill, kDark.bg);
  EXPECT_EQ(n.hover_fill, kDark.bg_hover);
  EXPECT_EQ(n.radius, 6.0);
  // ASSERT rather than EXPECT, because the next check dereferences the optional.
  ASSERT_TRUE(n.raro().shadow);
  EXPECT_EQ(*n.raro().shadow, (vc::Shadow{.color = {0.f, 0.f, 0.f, 38.f / 255.f},
                                          .blur = 5.0,
                                          .offset_x = 0.0,
                                          .offset_y = 1.5,
                                          .spread = -1.0}));
  ASSERT_TRUE(n.raro().border);
  EXPECT_EQ(n.raro().border->width, 1.0);
  EXPECT_EQ(n.raro().border->color, button_shading(kDark.bg).border);
  ASSERT_TRUE(n.text);
  EXPECT_EQ(n.text->text, "Guardar");
  EXPECT_EQ(n.text->size, 13.f);
  EXPECT_EQ(n.text->weight, 400.f);
  EXPECT_EQ(n.text->line_height, 1.2f);
  EXPECT_EQ(n.text->align, TextAlign::Center);
  EXPECT_EQ(p.find_label("Guardar"), 0u);
  EXPECT_EQ(p.find_role(vc::SemanticRole::Button), 0u);
  EXPECT_EQ(n.raro().cursor, vc::CursorKind::Pointer);
  EXPECT_EQ(p.click<Msg>(0), Msg{"guardar"});
}

// Starts from the default style and replaces its size alone. 80 by 22 in a 300 by 100 window shows
// that the caller's size wins over the full width and the 30 px height of the plain button.
TEST(Button, StyledTakesTheCallersLayoutAndAlignment) {
  vc::Style s = button_default_style();
  s.size = {vc::px(80.f), vc::px(22.f)};
  ViewProbe p(button_styled<Msg>("Archivo", s, TextAlign::Start, kDark, Msg{"archivo"}), 300.f,
              100.f);
  EXPECT_EQ(p.rect(0).w, 80.f);
  EXPECT_EQ(p.rect(0).h, 22.f);
  EXPECT_EQ(p.node(0).text->align, TextAlign::Start);
}

// Runs the node's painter directly on `r`, so the box under test does not depend on the 10 by 10
// layout. The scene starts empty and holds just what that painter emits.
std::vector<Cmd> painted(const ButtonPalette& pal, vc::PaintRect r) {
  ViewProbe p(button_view<Msg>("x", pal, Msg{}), 10.f, 10.f);
  plat::vector::Scene scene;
  p.node(0).paint_with(scene, p.text_engine(), r);
  return vistral_test::commands(scene);
}

TEST(ButtonPainter, SheenThenHighlightLine) {
  const auto cmds = painted(kDark, {10.f, 20.f, 100.f, 30.f});
  // Checked first, since the indexing below needs both commands to exist in this order.
  ASSERT_EQ(vistral_test::shape_of(cmds), "FF");
  // The sheen: a gradient over the whole box.
  EXPECT_NE(cmds[0].brush, plat::vector::draw_tag::Color);
  ASSERT_TRUE(cmds[0].bounds);
  EXPECT_NEAR(cmds[0].bounds->x0, 10.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->y0, 20.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->x1, 110.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->y1, 50.0, 1e-4);
  // The line: 1 px in (u = clamp(6, 0.5, 1) = 1), from 0.6 to 1.8 below the top, white.
  ASSERT_TRUE(cmds[1].bounds);
  // The inset applies at both ends: 10 + 1 = 11 and 110 - 1 = 109.
  EXPECT_NEAR(cmds[1].bounds->x0, 11.0, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->y0, 20.6, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->x1, 109.0, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->y1, 21.8, 1e-4);
  EXPECT_EQ(cmds[1].color, (Color{1.f, 1.f, 1.f, button_shading(kDark.bg).highlight_alpha}));
}

TEST(ButtonPainter, SmallRadiusInsetsTheLineByHalfAPixel) {
  ButtonPalette pal = kDark;
  // Radius 0 meets the lower limit: clamp(0, 0.5, 1) = 0.5, so a 50 px wide box has its line from
  // 0.5 to 49.5.
  pal.radius = 0.0;
  const auto cmds = painted(pal, {0.f, 0.f, 50.f, 20.f});
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_NEAR(cmds[1].bounds->x0, 0.5, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->x1, 49.5, 1e-4);
}

TEST(ButtonPainter, EmptyOrNegativeBoxDrawsNothing) {
  // Each box has one side that is zero or negative and the other positive, so a check on a single
  // dimension would let some of them through.
  for (const vc::PaintRect r : {vc::PaintRect{0, 0, 0, 30}, vc::PaintRect{0, 0, 100, 0},
                                vc::PaintRect{0, 0, -5, 30}, vc::PaintRect{0, 0, 100, -1}})
    EXPECT_TRUE(painted(kDark, r).empty());
}

TEST(ButtonPainter, HugeRadiusStaysWithinTheBox) {
  ButtonPalette pal = kDark;
  // Far more than half of either side of the 100 by 30 box; the sheen's bounds must still end at
  // the box's edges.
  pal.radius = 500.0;
  const auto cmds = painted(pal, {0.f, 0.f, 100.f, 30.f});
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_NEAR(cmds[0].bounds->x0, 0.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->x1, 100.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->y1, 30.0, 1e-4);
}

}  // namespace
}  // namespace button::test
