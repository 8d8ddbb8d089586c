/*
 * Checks the scroll physics against small tables of worked numbers, one test for each function.
 * The tables mix ordinary values with the edges where a clamp or an early return takes over. The
 * visible-size cells are tested through copies, because what matters there is that a write to one
 * object shows in another.
 */
#include "scroll/physics.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace scroll::physics_test {
namespace {

using namespace scroll;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FlingStep, DecaysExponentiallyAndIntegratesTheDistance) {
  struct Case {
    float v, dt, d, velocity, distance;
  };
  const Case cases[] = {
      {1000, 0.016f, 0.1f, 963.83f, 15.71f},
      {1000, 0.016f, 1.f, 1000.f, 16.f},       // no decay: v × dt
      {1000, 0.016f, 3.f, 1000.f, 16.f},       // above 1 behaves as 1
      {1000, -1.f, 0.1f, 1000.f, 0.f},         // a negative dt moves nothing
  };
  for (const Case& c : cases) {
    const Fling f = fling_step(c.v, c.dt, c.d);
    // The expected values are rounded to two decimals, hence the tolerance of 0.01.
    EXPECT_NEAR(f.velocity, c.velocity, 0.01f) << c.d;
    EXPECT_NEAR(f.distance, c.distance, 0.01f) << c.d;
  }
  // 0 and negative decays behave as 1e-6: the velocity nearly vanishes, the distance stays finite.
  for (const float d : {0.f, -2.f}) {
    const Fling f = fling_step(1000, 0.016f, d);
    const Fling g = fling_step(1000, 0.016f, 0.000001f);
    // Exact equality holds because both decays are clamped to the same number before any other
    // arithmetic.
    EXPECT_EQ(f.velocity, g.velocity);
    EXPECT_EQ(f.distance, g.distance);
    EXPECT_TRUE(std::isfinite(f.distance));
  }
}

TEST(PullProgress, FractionOfTheThreshold) {
  EXPECT_EQ(pull_progress(30, 60), 0.5f);
  EXPECT_EQ(pull_progress(90, 60), 1.f);
  EXPECT_EQ(pull_progress(-5, 60), 0.f);
  // A threshold of 0 or below returns before the division.
  EXPECT_EQ(pull_progress(30, 0), 0.f);
  EXPECT_EQ(pull_progress(30, -1), 0.f);
}

TEST(ThumbGeometry, LengthOffsetAndRatio) {
  struct Case {
    float offset, content, viewport;
    Thumb want;
  };
  // In the second row the proportional length is 200 / 100000 × 200 = 0.4 px, which is raised to
  // 28. That leaves 172 px of track to cover 99,800 px of scrolling.
  const Case cases[] = {
      {300, 1000, 200, {40, 60, 5}},
      {0, 100000, 200, {28, 0, (100000.f - 200.f) / 172.f}},  // the minimum length
      {0, 100000, 20, {20, 0, 0}},     // the minimum is the whole viewport: no free track
      {50, 300, 500, {500, 0, 0}},     // everything visible
      {50, 0, 500, {500, 0, 0}},       // no content
      {5000, 1000, 200, {40, 160, 5}}, // past the end: at the end
  };
  for (const Case& c : cases) {
    const Thumb t = thumb_geometry(c.offset, c.content, c.viewport);
    EXPECT_FLOAT_EQ(t.length, c.want.length) << c.content << " over " << c.viewport;
    EXPECT_FLOAT_EQ(t.offset, c.want.offset) << c.content << " over " << c.viewport;
    EXPECT_FLOAT_EQ(t.ratio, c.want.ratio) << c.content << " over " << c.viewport;
  }
}

TEST(CollapsingHeader, HeightAndFraction) {
  struct Case {
    float scroll, full, minimum, height, fraction;
  };
  // Scrolling 50 px takes 120 down to 70, which is 50 of the 72 px that can collapse. With minimum
  // equal to full there is no range, and the fraction is 1 even at the top.
  const Case cases[] = {
      {0, 120, 48, 120, 0},    {50, 120, 48, 70, 50.f / 72.f}, {100, 120, 48, 48, 1},
      {-10, 120, 48, 120, 0},  {36, 120, 48, 84, 0.5f},        {30, 120, 120, 120, 1},
      {0, 48, 120, 120, 1},    // a minimum above the full height wins
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(collapsed_height(c.scroll, c.full, c.minimum), c.height) << c.scroll;
    EXPECT_FLOAT_EQ(collapse_fraction(c.scroll, c.full, c.minimum), c.fraction) << c.scroll;
  }
}

TEST(ThumbAutohide, HoldsThenFades) {
  struct Case {
    float t, alpha;
  };
  // 1.4 lies 0.2 into a fade lasting 0.4, so half the alpha is left.
  for (const Case& c : {Case{0, 1}, Case{1.2f, 1}, Case{1.4f, 0.5f}, Case{1.6f, 0}, Case{9, 0}})
    EXPECT_NEAR(thumb_autohide_alpha(c.t), c.alpha, 1e-5) << c.t;
}

TEST(Approach, EasesAndLandsOnTheTarget) {
  EXPECT_FLOAT_EQ(approach(0, 100, 0.2f), 20.f);
  // 99.6 eases to 99.68, which is 0.32 short of the target and inside the half pixel that lands on
  // it.
  EXPECT_EQ(approach(99.6f, 100, 0.2f), 100.f);
  // Factors outside 0..1 are clamped: 1.5 jumps straight to the target and -1 stays put.
  EXPECT_EQ(approach(0, 100, 1.5f), 100.f);
  EXPECT_EQ(approach(40, 100, -1.f), 40.f);
}

TEST(VisibleCells, WritesClampAndCopiesShare) {
  AltoVisible a;
  // The copy is taken before any write, so b can only follow a if both use the same cell.
  const AltoVisible b = a;
  EXPECT_EQ(b.px(), 0.f);
  for (const auto& [in, want] : {std::pair{240.f, 240.f}, std::pair{-3.f, 0.f},
                                 std::pair{12.f, 12.f}, std::pair{kNaN, 0.f}}) {
    a.escribir(in);
    EXPECT_EQ(b.px(), want) << in;
  }
  TamanoVisible t;
  const TamanoVisible u = t;
  // Both dimensions start from bad input here, a negative and a NaN, and both must read back as 0
  // through the earlier copy.
  t.escribir(-4.f, kNaN);
  EXPECT_EQ(u.px(), (std::pair{0.f, 0.f}));
  t.escribir(300.f, 200.f);
  EXPECT_EQ(u.px(), (std::pair{300.f, 200.f}));
}

TEST(ScrollPalette, Defaults) {
  const ScrollPalette p;
  EXPECT_EQ(p.thickness, 10.f);
  EXPECT_EQ(p.extent, 48.f);
  EXPECT_EQ(p.alpha, 0.55f);
  EXPECT_EQ(p.thumb_active, (plat::vector::Color{0x6e / 255.f, 0x8c / 255.f, 0xdc / 255.f, 1.f}));
}

}  // namespace
}  // namespace scroll::physics_test
