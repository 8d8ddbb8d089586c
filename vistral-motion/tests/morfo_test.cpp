/*
 * Checks the arc, normal and resampling routines on shapes small enough to work out by hand, and
 * that broken preconditions stop the process. Arc points are compared within a tolerance because
 * they pass through sine and cosine; normals and counts are compared exactly.
 */
#include "vistral_motion/morfo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vistral_motion::morfo {
namespace {

void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
  // A size mismatch leaves this helper here, before the loop could index past the end of `want`.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
}

TEST(Morfo, ArcPointsStepAlongTheSweep) {
  const Arc half{
      .center = {12, 12}, .radius = 2, .start = 0, .sweep = std::numbers::pi, .steps = 4};
  // At 45 degrees sine and cosine are equal, so one offset, about 1.414, serves both axes.
  const double d = 2 * std::cos(std::numbers::pi / 4);
  expect_points(arco_entre(half, 0, 5),
                {{14, 12}, {12 + d, 12 + d}, {12, 14}, {12 - d, 12 + d}, {10, 12}});
  // Indices count from the start of the arc, not of the range: 2 of 4 steps is half the sweep.
  expect_points(arco_entre(half, 2, 3), {{12, 14}});
  EXPECT_TRUE(arco_entre(half, 3, 3).empty());
}

TEST(Morfo, BandNormalsAreUnitLeftNormalsAndFiniteForAZeroLengthSegment) {
  const std::vector<Point> line = {{0, 0}, {2, 0}, {2, 0}, {2, 3}};
  const std::vector<Point> normals = banda(line, 0, 3);
  ASSERT_EQ(normals.size(), 3u);
  // Negative zero compares equal to zero, so the sign does not decide this check.
  EXPECT_EQ(normals[0], (Point{-0.0, 1.0}));
  EXPECT_TRUE(std::isfinite(normals[1].x) && std::isfinite(normals[1].y));
  EXPECT_EQ(normals[1], (Point{0, 0}));
  EXPECT_EQ(normals[2], (Point{-1.0, 0.0}));
}

TEST(Morfo, ResamplingGivesEachEdgeItsShareOfTheSamples) {
  struct Case {
    const char* what;
    std::vector<Point> closed;
    std::size_t samples;
    std::vector<std::size_t> want;
  };
  // In the short-edge case the perimeter is about 20.01, so the long edges get 1.999 floored to 1
  // and the short one is raised from 0. In the last case the count becomes 2^64 as a double with a
  // 64-bit size_t, and each of the two edges gets half, 2^63.
  const Case cases[] = {
      {"a unit square into 8", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 8, {2, 2, 2, 2}},
      {"a 2 × 1 rectangle into 6", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 6, {2, 1, 2, 1}},
      {"a short edge keeps one", {{0, 0}, {10, 0}, {10, 0.01}}, 4, {1, 1, 1}},
      {"no samples asked", {{0, 0}, {1, 0}, {1, 1}}, 0, {1, 1, 1}},
      {"one point: no perimeter", {{5, 5}}, 10, {1}},
      {"a huge count saturates",
       {{0, 0}, {1, 0}},
       std::numeric_limits<std::size_t>::max(),
       {std::numeric_limits<std::size_t>::max() / 2 + 1,
        std::numeric_limits<std::size_t>::max() / 2 + 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(remuestrear(c.closed, c.samples), c.want) << c.what;
}

TEST(MorfoDeathTest, BrokenPromisesStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Point> line = {{0, 0}, {1, 0}};
  // Two points make one segment, so index 0 passes and index 1 stops.
  EXPECT_DEATH(banda(line, 0, 2), "vistral-motion: morfo::banda: el segmento 1 pasa del final");
  EXPECT_DEATH(remuestrear({}, 4), "vistral-motion: morfo::remuestrear");
  EXPECT_DEATH(arco_entre(Arc{.steps = 0}, 0, 1), "vistral-motion: morfo::arco_entre");
}

}  // namespace
}  // namespace vistral_motion::morfo
