/*
 * Pins the names, grids and cycle order of the snap modes, and how a beat position is rounded to a
 * mode's grid. A position is rounded to a whole number of grid steps, while Free has no grid and
 * keeps it.
 */
#include "korin_editor_core/snap.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace korin_editor_core;

TEST(Snap, NamesGridsAndCycle) {
  struct Case {
    SnapMode mode;
    const char* name;
    SnapMode next;
  };
  const Case cases[] = {
      {SnapMode::Free, "free", SnapMode::Beat},     {SnapMode::Beat, "1/1", SnapMode::Half},
      {SnapMode::Half, "1/2", SnapMode::Quarter},   {SnapMode::Quarter, "1/4", SnapMode::Eighth},
      {SnapMode::Eighth, "1/8", SnapMode::Triplet}, {SnapMode::Triplet, "1/8t", SnapMode::Free},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snap_name(c.mode), c.name);
    EXPECT_EQ(next_snap(c.mode), c.next) << c.name;
  }
  EXPECT_EQ(snap_grid(SnapMode::Free), std::nullopt);
  EXPECT_EQ(snap_grid(SnapMode::Triplet), 1.f / 3.f);
  // A value outside the enum gets a placeholder name.
  EXPECT_EQ(snap_name(static_cast<SnapMode>(6)), "?");
}

// Ties tell this rule from rounding to even, which would turn 2.5 into 2. On the Eighth grid of
// 0.125, 0.0625 is half a step and goes up to a whole one.
TEST(Snap, RoundsHalvesAwayFromZero) {
  struct Case {
    float x;
    SnapMode mode;
    float out;
  };
  const Case cases[] = {
      {1.3f, SnapMode::Free, 1.3f},         {1.3f, SnapMode::Beat, 1.f},
      {1.5f, SnapMode::Beat, 2.f},          {2.5f, SnapMode::Beat, 3.f},
      {-0.5f, SnapMode::Beat, -1.f},        {1.3f, SnapMode::Half, 1.5f},
      {1.3f, SnapMode::Quarter, 1.25f},     {0.0625f, SnapMode::Eighth, 0.125f},
      {0.5f, SnapMode::Triplet, 2.f / 3.f},  // 1.5 steps → 2
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(snapped(c.x, c.mode), c.out) << c.x << " " << snap_name(c.mode);
  EXPECT_EQ(snapped(0.5f, SnapMode::Triplet), 2.f * (1.f / 3.f));  // in f32, grid × steps
  // A value rounding to zero from below is +0.
  EXPECT_FALSE(std::signbit(snapped(-0.2f, SnapMode::Beat)));
  // Free does no rounding, yet it must drop the sign of zero too.
  EXPECT_FALSE(std::signbit(snapped(-0.f, SnapMode::Free)));
}

}  // namespace
