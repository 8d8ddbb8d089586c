// The switch laid out through the view probe, its painters and the shared gloss read back as
// commands.
#include "switch_/switch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace switch_::test {
namespace {

namespace vc = vistral_compositor;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

// The equality lets the tests compare the message a click delivers with the one given to the
// switch.
struct Msg {
  std::string what;
  bool operator==(const Msg&) const = default;
};

// Red is 0.2 in both track colours, so it must stay constant while green and blue show the blend:
// at 0.5 green is 0.4 and blue 0.6.
const SwitchPalette kPal{.off = {0.2f, 0.2f, 0.2f, 1.f},
                         .on = {0.2f, 0.6f, 1.f, 1.f},
                         .knob = {1.f, 1.f, 1.f, 1.f}};

TEST(SwitchView, KnobPositionTrackColourAndPressedFollowT) {
  struct Row {
    float t;
    float knob_x;
    float blend;  // of on over off
    bool pressed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Beyond the two ends, the rows cover values outside 0..1, NaN, and both sides of the pressed
  // threshold: 0.5 counts as pressed, 0.49 does not. At 0.49 the inset is 10.82, which the layout
  // rounds to 11.
  for (const Row& row : {Row{0.f, 2.f, 0.f, false}, Row{1.f, 20.f, 1.f, true},
                         Row{-0.3f, 2.f, 0.f, false}, Row{1.7f, 20.f, 1.f, true},
                         Row{0.5f, 11.f, 0.5f, true}, Row{0.49f, 2.f + 18.f * 0.49f, 0.49f, false},
                         Row{nan, 2.f, 0.f, false}}) {
    ViewProbe p(switch_view<Msg>(row.t, Msg{"toggle"}, kPal), 100.f, 50.f);
    // Node 0 is the track and node 1 the knob; the count is asserted because the checks below
    // index both.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(knob_left(row.t), row.knob_x) << row.t;
    EXPECT_EQ(p.rect(0).w, 40.f);
    EXPECT_EQ(p.rect(0).h, 22.f);
    EXPECT_EQ(p.rect(1).w, 18.f);
    EXPECT_EQ(p.rect(1).y - p.rect(0).y, 2.f);
    // Laid out on whole pixels.
    EXPECT_EQ(p.rect(1).x - p.rect(0).x, std::round(row.knob_x)) << row.t;
    const Color fill = *p.node(0).fill;
    EXPECT_NEAR(fill.r, kPal.off.r + row.blend * (kPal.on.r - kPal.off.r), 1e-6) << row.t;
    EXPECT_NEAR(fill.g, kPal.off.g + row.blend * (kPal.on.g - kPal.off.g), 1e-6) << row.t;
    EXPECT_NEAR(fill.b, kPal.off.b + row.blend * (kPal.on.b - kPal.off.b), 1e-6) << row.t;
    // Asserted, not just expected, because the next lines dereference the semantics.
    ASSERT_TRUE(p.node(0).semantics);
    EXPECT_EQ(p.node(0).semantics->role, vc::SemanticRole::Button);
    EXPECT_EQ(p.node(0).semantics->pressed, row.pressed) << row.t;
    EXPECT_FALSE(p.node(0).semantics->label);
    EXPECT_EQ(p.node(1).fill, kPal.knob);
    EXPECT_EQ(p.node(1).radius, 9.0);
    // Every click sends the same message; the knob has no handler of its own.
    EXPECT_EQ(p.click<Msg>(0), Msg{"toggle"});
    EXPECT_FALSE(p.click<Msg>(1));
  }
}

TEST(SwitchView, KnobHighlightIsA324PxDot576PxBelowTheTop) {
  ViewProbe p(switch_view<Msg>(0.f, Msg{}, kPal), 100.f, 50.f);
  plat::vector::Scene scene;
  // The knob's rectangle starts at (2, 2), as in the off position, so the dot's centre is expected
  // at x = 2 + 9 = 11 and y = 2 + 5.76 = 7.76.
  p.node(1).paint_with(scene, p.text_engine(), {2.f, 2.f, 18.f, 18.f});
  const auto cmds = vistral_test::commands(scene);
  ASSERT_EQ(cmds.size(), 1u);
  ASSERT_TRUE(cmds[0].bounds);
  EXPECT_EQ(cmds[0].color, (Color{1.f, 1.f, 1.f, 70.f / 255.f}));
  EXPECT_NEAR(cmds[0].bounds->x1 - cmds[0].bounds->x0, 2 * 3.24, 1e-4);
  EXPECT_NEAR((cmds[0].bounds->y0 + cmds[0].bounds->y1) / 2, 2.0 + 5.76, 1e-4);
  EXPECT_NEAR((cmds[0].bounds->x0 + cmds[0].bounds->x1) / 2, 11.0, 1e-4);
}

TEST(PaintGloss, RoundedBoxWithAGradientEndingAtMidHeight) {
  plat::vector::Scene scene;
  // The box spans x 10 to 50 and y 20 to 42, so the gradient runs out at y = 31.
  paint_gloss(scene, {10.f, 20.f, 40.f, 22.f}, 11.0, 28.f / 255.f);
  const auto cmds = vistral_test::commands(scene);
  ASSERT_EQ(cmds.size(), 1u);
  // Any brush tag other than the plain colour one passes; the fade itself is checked on the pixels
  // below.
  EXPECT_NE(cmds[0].brush, plat::vector::draw_tag::Color);
  EXPECT_FALSE(cmds[0].even_odd);
  ASSERT_TRUE(cmds[0].bounds);
  EXPECT_NEAR(cmds[0].bounds->x0, 10.0, 1e-4);
  EXPECT_NEAR(cmds[0].bounds->y1, 42.0, 1e-4);
  // Rasterized: the top row is lighter than the base, the lower half is untouched.
  plat::vector::Rasterizer raster;
  // On an opaque black background any channel value above 0 can only come from the gloss. Column
  // 30 is the middle of the box, away from the rounded corners; row 21 lies in the fade, rows 32
  // and 40 below its end.
  auto px = raster.render(scene, 60, 50, {0.f, 0.f, 0.f, 1.f});
  ASSERT_TRUE(px);
  EXPECT_GT(px->pixel(30, 21)[0], 0);
  EXPECT_EQ(px->pixel(30, 32)[0], 0);
  EXPECT_EQ(px->pixel(30, 40)[0], 0);
}

TEST(PaintGloss, EmptyBoxDrawsNothing) {
  // Zero width, zero height and a negative width each have to stop the painters.
  for (const PaintRect r : {PaintRect{0, 0, 0, 10}, PaintRect{0, 0, 10, 0},
                            PaintRect{0, 0, -4, 10}}) {
    plat::vector::Scene scene;
    paint_gloss(scene, r, 2.0, 0.5f);
    EXPECT_TRUE(vistral_test::commands(scene).empty());
    // The knob and track painters are local to the switch's source file, so they are reached
    // through the nodes of a laid-out switch and called with the empty box directly. They draw
    // into the same scene, which must still hold no commands.
    ViewProbe p(switch_view<Msg>(0.f, Msg{}, kPal), 100.f, 50.f);
    p.node(1).paint_with(scene, p.text_engine(), r);
    p.node(0).paint_with(scene, p.text_engine(), r);
    EXPECT_TRUE(vistral_test::commands(scene).empty());
  }
}

}  // namespace
}  // namespace switch_::test
