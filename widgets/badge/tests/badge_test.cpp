// Badges mounted and laid out through the view probe, and their painters read back as commands.
#include "badge/badge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/scene_commands.hpp"
#include "support/view_probe.hpp"

namespace badge::test {
namespace {

using vistral_compositor::SemanticRole;
using vistral_test::Cmd;
using vistral_test::ViewProbe;

// Only gives the view templates a message type; no test here sends one.
struct Msg {
  int n = 0;
};

// The rows sit on both sides of the change at 100 and end at the largest 32-bit count, where the
// shown text is still three characters wide.
TEST(CountBadge, WidthTextAndLabelFollowTheCount) {
  struct Row {
    std::uint32_t count;
    const char* shown;
    float width;
  };
  for (const Row& row : {Row{0, "0", 16.5f}, Row{7, "7", 16.5f}, Row{99, "99", 23.f},
                         Row{100, "99+", 29.5f}, Row{150, "99+", 29.5f},
                         Row{4294967295u, "99+", 29.5f}}) {
    // The parent is larger than the widest badge, so the measured box comes from the badge's own
    // size.
    ViewProbe p(count_badge_view<Msg>(row.count, BadgeTone::Info), 200.f, 40.f);
    ASSERT_EQ(p.size(), 1u);
    // Exact comparison works because multiples of 6.5 plus 10 have no rounding error in a float.
    EXPECT_EQ(count_badge_width(row.count), row.width) << row.count;
    // The layout engine snaps boxes to whole pixels.
    EXPECT_EQ(p.rect(0).w, std::round(row.width)) << row.count;
    // The height does not depend on the count.
    EXPECT_FLOAT_EQ(p.rect(0).h, 16.f);
    ASSERT_TRUE(p.node(0).text);
    EXPECT_EQ(p.node(0).text->text, row.shown);
    // The full number is announced even when "99+" is shown.
    EXPECT_EQ(p.find_label(std::to_string(row.count)), 0u) << row.count;
    EXPECT_EQ(p.find_role(SemanticRole::Status), 0u);
  }
}

TEST(Badges, ToneColoursAreTheTable) {
  struct Row {
    BadgeTone tone;
    float r, g, b;
  };
  // Written as whole 0 to 255 values by tone, while the implementation stores them by channel, so
  // an entry put in the wrong column shows up here.
  for (const Row& row : {Row{BadgeTone::Info, 60, 130, 220}, Row{BadgeTone::Success, 70, 180, 110},
                         Row{BadgeTone::Warning, 220, 160, 40}, Row{BadgeTone::Danger, 220, 80, 80},
                         Row{BadgeTone::Neutral, 120, 130, 150}}) {
    const Color want{row.r / 255.f, row.g / 255.f, row.b / 255.f, 1.f};
    // Exact equality holds because both sides divide the same whole numbers by 255 in float.
    EXPECT_EQ(tone_color(row.tone), want);
    ViewProbe dot(dot_badge_view<Msg>(row.tone), 100.f, 100.f);
    // Any count would do, since the fill depends on the tone alone.
    ViewProbe count(count_badge_view<Msg>(3, row.tone), 100.f, 100.f);
    EXPECT_EQ(dot.node(0).fill, want);
    EXPECT_EQ(count.node(0).fill, want);
  }
}

TEST(DotBadge, IsAnEightPixelCircleWithASpecularDot) {
  ViewProbe p(dot_badge_view<Msg>(BadgeTone::Danger), 100.f, 100.f);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p.rect(0).w, 8.f);
  EXPECT_EQ(p.rect(0).h, 8.f);
  EXPECT_FALSE(p.node(0).text);
  // The dot carries no text, and it has no accessible label either.
  EXPECT_FALSE(p.node(0).semantics && p.node(0).semantics->label);
  // The fill's rounded box, then the specular dot: r = max(0.18 × 8, 1) = 1.44 at (4, 2.64).
  const auto fills = vistral_test::of_kind(vistral_test::commands(p.paint()), Cmd::Kind::Fill);
  ASSERT_FALSE(fills.empty());
  // The painter's output comes after the node's own fill, so the dot is the last fill.
  const Cmd& dot = fills.back();
  EXPECT_EQ(dot.color, (Color{1.f, 1.f, 1.f, 90.f / 255.f}));
  ASSERT_TRUE(dot.bounds);
  EXPECT_NEAR((dot.bounds->x0 + dot.bounds->x1) / 2, 4.0, 1e-4);
  // The height comes from 0.33 × 8 = 2.64, above the middle at 4. The tolerance absorbs float
  // rounding in the path bounds.
  EXPECT_NEAR((dot.bounds->y0 + dot.bounds->y1) / 2, 2.64, 1e-4);
  // The bounds span the diameter, 2.88 px.
  EXPECT_NEAR(dot.bounds->x1 - dot.bounds->x0, 2 * 1.44, 1e-4);
}

TEST(Badges, PaintersDrawNothingInAnEmptyBox) {
  // A zero-size parent squeezes nothing (shrink 0), so the painters are called directly.
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  // Zero width, zero height and a negative width each trip the painters' size check on their own.
  for (const vistral_compositor::PaintRect r : {vistral_compositor::PaintRect{0, 0, 0, 8},
                                                vistral_compositor::PaintRect{0, 0, 8, 0},
                                                vistral_compositor::PaintRect{0, 0, -3, 8}}) {
    for (const bool dot : {true, false}) {
      // A new scene for each round, so that commands from one painter cannot be mistaken for those
      // of the next.
      plat::vector::Scene scene;
      ViewProbe p(dot ? dot_badge_core(BadgeTone::Info) : count_badge_core(5, BadgeTone::Info),
                  10.f, 10.f);
      // Only r reaches the painter; the 10 × 10 given to the probe serves just to mount the node.
      p.node(0).paint_with(scene, engine, r);
      EXPECT_TRUE(vistral_test::commands(scene).empty());
    }
  }
}

TEST(CountBadge, GlossIsAGradientOverThePill) {
  // Two digits make the pill 6.5 × 2 + 10 = 23 px wide, the width expected of the gloss below.
  ViewProbe p(count_badge_view<Msg>(42, BadgeTone::Success), 100.f, 100.f);
  const auto cmds = vistral_test::commands(p.paint());
  // The fill, the gloss (a gradient brush) over the same box, then the text.
  const auto fills = vistral_test::of_kind(cmds, Cmd::Kind::Fill);
  ASSERT_GE(fills.size(), 2u);
  const Cmd& gloss = fills[1];
  // A brush other than a flat colour is what tells the gloss from the pill's own fill.
  EXPECT_NE(gloss.brush, plat::vector::draw_tag::Color);
  ASSERT_TRUE(gloss.bounds);
  // The gloss shape covers all 16 px even though its gradient is already clear at 8 px, halfway
  // down.
  EXPECT_NEAR(gloss.bounds->y1 - gloss.bounds->y0, 16.0, 1e-4);
  EXPECT_NEAR(gloss.bounds->x1 - gloss.bounds->x0, 23.0, 1e-4);
  EXPECT_FALSE(vistral_test::of_kind(cmds, Cmd::Kind::Glyphs).empty());
}

}  // namespace
}  // namespace badge::test
