/*
 * Checks affine transforms, path storage, rounded rectangles, ellipses, arcs and dashing against
 * values worked out by hand. Coordinates have y pointing down, so positive angles turn clockwise
 * on screen. Most checks go through element lists: a shape becomes a BezPath, and the kinds and
 * points of its elements are compared by index, which makes the order of elements part of what is
 * tested. Computed points are compared with a tolerance, while values that are stored or simple to
 * represent are compared exactly.
 */
#include "plat/vector/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace plat::vector;
using PathKind = PathEl::Kind;

constexpr double kPi = std::numbers::pi;

void expect_near(Point a, Point b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// In a product the right factor acts first. For (3, 4), scaling and then translating gives 3·2 +
// 10 = 16, while the other order gives (3 + 10)·2 = 26.
TEST(Affine, CompositionAppliesTheRightFactorFirst) {
  struct Case {
    const char* name;
    Affine m;
    Point in;
    Point out;
  };
  // Half a turn about (12, 12) mirrors the point through it: (6, 14) becomes (24 - 6, 24 - 14) =
  // (18, 10). The skew adds y to x, so (1, 2) becomes (3, 2).
  const Case cases[] = {
      {"identity", Affine::identity(), {3, 4}, {3, 4}},
      {"translate", Affine::translate(10, -2), {3, 4}, {13, 2}},
      {"scale then translate", Affine::translate(10, 0) * Affine::scale(2), {3, 4}, {16, 8}},
      {"translate then scale", Affine::scale(2) * Affine::translate(10, 0), {3, 4}, {26, 8}},
      {"quarter turn is clockwise on screen", Affine::rotate(kPi / 2), {1, 0}, {0, 1}},
      {"rotation about a point keeps it",
       Affine::rotate_about(kPi / 2, {12, 12}),
       {12, 12},
       {12, 12}},
      {"rotation about a point", Affine::rotate_about(kPi, {12, 12}), {6, 14}, {18, 10}},
      {"non-uniform scale", Affine::scale(2, 3), {1, 1}, {2, 3}},
      {"skew", Affine::skew(1, 0), {1, 2}, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_near(c.m * c.in, c.out);
  }
}

TEST(Affine, InverseUndoesAndSingularHasNone) {
  // Mixes an offset, a rotation and unequal scales, so an inverse that ignores any one of them
  // fails the round trip.
  const Affine m = Affine::translate(5, 7) * Affine::rotate(0.3) * Affine::scale(2, 0.5);
  const auto inv = m.inverse();
  // An ASSERT, because the lines below dereference inv.
  ASSERT_TRUE(inv);
  for (Point p : {Point{0, 0}, Point{1, 2}, Point{-30, 4.5}})
    expect_near(*inv * (m * p), p);
  const Affine id = *inv * m;
  EXPECT_NEAR(id.a, 1, 1e-12);
  EXPECT_NEAR(id.b, 0, 1e-12);
  EXPECT_NEAR(id.e, 0, 1e-12);

  EXPECT_FALSE(Affine::scale(0).inverse());
  EXPECT_FALSE(Affine::scale(1, 0).inverse());
  // The determinant is 1·4 - 2·2 = 0 although no entry is zero. The last two cases show that a NaN
  // entry or an infinite offset also leaves a matrix without an inverse.
  EXPECT_FALSE((Affine{1, 2, 2, 4, 0, 0}).inverse());
  EXPECT_FALSE((Affine{NAN, 0, 0, 1, 0, 0}).inverse());
  EXPECT_FALSE((Affine{1, 0, 0, 1, INFINITY, 0}).inverse());
}

TEST(BezPath, StoresElementsAsGivenAndTransformsEveryPoint) {
  BezPath p;
  p.move_to({1, 2});
  p.line_to({3, 4});
  p.quad_to({5, 6}, {7, 8});
  p.curve_to({9, 10}, {11, 12}, {13, 14});
  p.close_path();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[2], PathEl::quad_to({5, 6}, {7, 8}));
  // The scale acts first, so (1, 2) becomes (2, 4) and then (3, 5). All three points of the curve
  // must be mapped, not just its end.
  const BezPath t = transformed(p, Affine::translate(1, 1) * Affine::scale(2));
  EXPECT_EQ(t[0], PathEl::move_to({3, 5}));
  EXPECT_EQ(t[3], PathEl::curve_to({19, 21}, {23, 25}, {27, 29}));
  EXPECT_EQ(t[4], PathEl::close_path());
  // The box is taken over the untransformed path and over its stored points, control points
  // included.
  EXPECT_EQ(p.control_box(), (Rect{1, 2, 13, 14}));
  // An empty path has no box at all, rather than one of zero size.
  EXPECT_FALSE(BezPath{}.control_box());
}

TEST(RoundedRect, PathsCornerByCorner) {
  // Must equal the quarter-circle constant in shapes.cpp, which is private to that file; the
  // points below are compared to within 1e-12.
  constexpr double k = 0.5522847498307936;
  struct Case {
    const char* name;
    RoundedRect rr;
    std::vector<PathEl> els;
  };
  // The clamped case normalizes to 10 × 4, so a radius of 100 becomes 2. The right and left sides
  // then shrink to zero-length lines, which stay in the list.
  const Case cases[] = {
      {"square corners: move, four lines, close",
       RoundedRect::make({0, 0, 10, 20}, 0.0),
       {PathEl::move_to({0, 0}), PathEl::line_to({10, 0}), PathEl::line_to({10, 20}),
        PathEl::line_to({0, 20}), PathEl::line_to({0, 0}), PathEl::close_path()}},
      {"one rounded corner (top-right 4)",
       RoundedRect::make({0, 0, 10, 20}, {0, 4, 0, 0}),
       {PathEl::move_to({0, 0}), PathEl::line_to({6, 0}),
        PathEl::curve_to({6 + 4 * k, 0}, {10, 4 - 4 * k}, {10, 4}), PathEl::line_to({10, 20}),
        PathEl::line_to({0, 20}), PathEl::line_to({0, 0}), PathEl::close_path()}},
      {"radius clamped to half the shorter side; rectangle normalized",
       RoundedRect::make({10, 4, 0, 0}, 100.0),
       {PathEl::move_to({2, 0}), PathEl::line_to({8, 0}),
        PathEl::curve_to({8 + 2 * k, 0}, {10, 2 - 2 * k}, {10, 2}), PathEl::line_to({10, 2}),
        PathEl::curve_to({10, 2 + 2 * k}, {8 + 2 * k, 4}, {8, 4}), PathEl::line_to({2, 4}),
        PathEl::curve_to({2 - 2 * k, 4}, {0, 2 + 2 * k}, {0, 2}), PathEl::line_to({0, 2}),
        PathEl::curve_to({0, 2 - 2 * k}, {2 - 2 * k, 0}, {2, 0}), PathEl::close_path()}},
      {"negative and NaN radii are square",
       RoundedRect::make({0, 0, 4, 4}, {-1, NAN, 0, 0}),
       {PathEl::move_to({0, 0}), PathEl::line_to({4, 0}), PathEl::line_to({4, 4}),
        PathEl::line_to({0, 4}), PathEl::line_to({0, 0}), PathEl::close_path()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BezPath p = c.rr.to_path();
    // The counts must agree before the loop, which uses the same index for both lists.
    ASSERT_EQ(p.size(), c.els.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].kind, c.els[i].kind) << i;
      for (std::size_t j = 0; j < p[i].point_count(); ++j)
        expect_near(p[i].p[j], c.els[i].p[j], 1e-12);
    }
  }
  EXPECT_EQ(RoundedRect::make({10, 4, 0, 0}, 100.0).radii, RoundedRectRadii::all(2));
}

// Six elements: the move, four quarter curves and the close. The curves start at angle 0, the
// rightmost point, at x = 12 + 8.5 = 20.5.
TEST(Ellipse, FourQuartersThroughTheAxisPointsThenClose) {
  const BezPath p = Ellipse{{12, 12}, {8.5, 6.5}}.to_path();
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].kind, PathKind::MoveTo);
  expect_near(p[0].p[0], {20.5, 12});
  expect_near(p[1].p[2], {12, 18.5});  // clockwise on screen: down first
  expect_near(p[2].p[2], {3.5, 12});
  expect_near(p[3].p[2], {12, 5.5});
  expect_near(p[4].p[2], {20.5, 12});
  EXPECT_EQ(p[5].kind, PathKind::ClosePath);
  // The quarter's control points sit at k × radius along the tangents.
  expect_near(p[1].p[0], {20.5, 12 + 6.5 * 0.5522847498307936});
}

TEST(Arc, SplitsIntoQuarterTurnsAndStaysOnTheCircle) {
  // Three exact quarters: without the small allowance in Arc::append_to, rounding could split this
  // sweep into four.
  const Arc arc{{0, 0}, {10, 10}, 0.0, 3 * kPi / 2, 0.0};
  const BezPath p = arc.to_path();
  ASSERT_EQ(p.size(), 4u);  // move + three quarters
  expect_near(p[3].p[2], {0, -10}, 1e-9);
  // Midpoint of a cubic quarter lies on the circle within 0.03 % of the radius.
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Point a = p[i - 1].end(), b = p[i].p[0], c = p[i].p[1], d = p[i].p[2];
    // A cubic at t = 1/2 weighs its ends by 1/8 each and its control points by 3/8 each.
    const Point mid = (a + d) * 0.125 + (b + c) * 0.375;
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 10.0, 0.003);
  }
  EXPECT_EQ(Arc{}.to_path().size(), 1u);  // no sweep: the start point only
}

// The pattern alternates on and off lengths, measured along the path; the last argument is how far
// into the pattern the path begins.
TEST(Dash, CutsLinesAndCurvesIntoOnPieces) {
  BezPath line;
  line.move_to({0, 0});
  line.line_to({10, 0});
  const double pattern[] = {3, 2};
  const BezPath d = dash(line, pattern, 0);
  // On 0-3, 5-8, then 10 is reached during the third "on" piece starting at 10.
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[0], PathEl::move_to({0, 0}));
  EXPECT_EQ(d[1], PathEl::line_to({3, 0}));
  EXPECT_EQ(d[2], PathEl::move_to({5, 0}));
  EXPECT_EQ(d[3], PathEl::line_to({8, 0}));

  const BezPath shifted = dash(line, pattern, 4);  // phase 4: off for 1, then on 3
  EXPECT_EQ(shifted[0], PathEl::move_to({1, 0}));
  EXPECT_EQ(shifted[1], PathEl::line_to({4, 0}));

  // A closed square of side 10 dashed 5/5: four pieces, one per side, each a straight half.
  const BezPath square = dash(rect_path({0, 0, 10, 10}), std::vector<double>{5, 5}, 0);
  int moves = 0;
  // Each dash opens with its own move-to, so counting moves counts the pieces.
  for (const PathEl& el : square.elements())
    moves += el.kind == PathKind::MoveTo;
  EXPECT_EQ(moves, 4);

  // A curve's pieces stay on the curve: the quarter circle's dash ends lie at radius 10.
  BezPath arc = Arc{{0, 0}, {10, 10}, 0, kPi / 2, 0}.to_path();
  // The quarter is about 15.7 long, so the 4/4 pattern is on over 0–4 and 8–12 and both pieces end
  // inside the curve.
  const BezPath da = dash(arc, std::vector<double>{4, 4}, 0);
  for (const PathEl& el : da.elements()) {
    if (el.kind == PathKind::CurveTo) {
      EXPECT_NEAR(std::hypot(el.p[2].x, el.p[2].y), 10.0, 0.01);
    }
  }

  // Unusable patterns leave the path as it is.
  EXPECT_EQ(dash(line, std::vector<double>{}, 0), line);
  // Lengths that add up to zero would never advance along the path, so the input must come back
  // unchanged.
  EXPECT_EQ(dash(line, std::vector<double>{0, 0}, 0), line);
  EXPECT_EQ(dash(line, std::vector<double>{-1, 2}, 0), line);
  EXPECT_EQ(dash(line, std::vector<double>{NAN, 2}, 0), line);
}

}  // namespace
