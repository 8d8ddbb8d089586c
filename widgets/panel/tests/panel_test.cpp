// The panel style's gradient ends and its painter read back as commands.
#include "panel/panel.hpp"

#include <gtest/gtest.h>

#include "support/scene_commands.hpp"
#include "support/text_engine.hpp"

namespace panel::test {
namespace {

using vistral_compositor::PaintRect;
using vistral_test::Cmd;

// The top end is bg plus spread and the bottom end bg minus spread, each held within 0..1: red
// 0.98 + 0.05 stops at 1 and blue 0.02 − 0.05 stops at 0. Alpha is compared exactly because the
// spread must leave it untouched.
TEST(PanelStyle, GradientEndsClampEachChannel) {
  const PanelStyle s{.bg = {0.98f, 0.5f, 0.02f, 0.9f}, .spread = 0.05f};
  const Color top = s.bg_top(), bot = s.bg_bot();
  EXPECT_FLOAT_EQ(top.r, 1.f);
  EXPECT_FLOAT_EQ(top.g, 0.55f);
  EXPECT_FLOAT_EQ(top.b, 0.07f);
  EXPECT_EQ(top.a, 0.9f);
  EXPECT_FLOAT_EQ(bot.r, 0.93f);
  EXPECT_FLOAT_EQ(bot.g, 0.45f);
  EXPECT_FLOAT_EQ(bot.b, 0.f);
  EXPECT_EQ(bot.a, 0.9f);
}

// Paints into a fresh scene, so the commands returned come from this one call.
std::vector<Cmd> painted(const PanelStyle& s, PaintRect r) {
  auto engine = vistral_test::engine();
  plat::vector::Scene scene;
  panel_signature_painter(s)(scene, engine, r);
  return vistral_test::commands(scene);
}

TEST(PanelPainter, GradientAndTopLineShortOfTheCorners) {
  const PanelStyle s{.bg = {0.2f, 0.2f, 0.3f, 1.f},
                     .line = {1.f, 1.f, 1.f, 0.8f},
                     .radius = 12.0,
                     .line_strength = 0.35f,
                     .spread = 0.05f};
  const auto cmds = painted(s, {10.f, 20.f, 200.f, 100.f});
  ASSERT_EQ(vistral_test::shape_of(cmds), "FF");
  EXPECT_NE(cmds[0].brush, plat::vector::draw_tag::Color);
  ASSERT_TRUE(cmds[1].bounds);
  // The line stops one radius short of each side: 10 + 12 = 22 and 10 + 200 − 12 = 198. It is one
  // pixel high, starting at the box's top.
  EXPECT_NEAR(cmds[1].bounds->x0, 22.0, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->x1, 198.0, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->y0, 20.0, 1e-4);
  EXPECT_NEAR(cmds[1].bounds->y1, 21.0, 1e-4);
  // The line's own alpha is scaled by its strength, 0.28 here.
  EXPECT_FLOAT_EQ(cmds[1].color.a, 0.8f * 0.35f);
}

TEST(PanelPainter, LineNeedsRoomAndStrengthAndEmptyBoxesDrawNothing) {
  PanelStyle s{.bg = {0.2f, 0.2f, 0.3f, 1.f}, .line = {1, 1, 1, 1}, .radius = 8.0,
               .line_strength = 1.f};
  // 20 is not above 2 × 8 + 4: the gradient only.
  EXPECT_EQ(vistral_test::shape_of(painted(s, {0.f, 0.f, 20.f, 40.f})), "F");
  // One pixel past the limit brings the line back.
  EXPECT_EQ(vistral_test::shape_of(painted(s, {0.f, 0.f, 21.f, 40.f})), "FF");
  // A width of 200 leaves ample room, so only the zero strength can remove the line.
  s.line_strength = 0.f;
  EXPECT_EQ(vistral_test::shape_of(painted(s, {0.f, 0.f, 200.f, 40.f})), "F");
  for (const PaintRect r : {PaintRect{0, 0, 0, 40}, PaintRect{0, 0, 200, 0},
                            PaintRect{0, 0, -1, 40}})
    EXPECT_TRUE(painted(s, r).empty());
}

}  // namespace
}  // namespace panel::test
