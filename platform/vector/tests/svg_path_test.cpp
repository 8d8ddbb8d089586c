/*
 * Tests the SVG path data parser from three sides: the exact elements each command produces, the
 * shape of arcs, and the kind and position of errors. Valid strings go through the parse helper
 * and come back as a BezPath to compare. Arcs are sampled along their curves and checked against
 * the ellipse they should follow, since their control points are an approximation.
 */
#include "plat/vector/svg_path.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace plat::vector;
using K = SvgPathError::Kind;

// On a parse error this records a failure with the message and returns an empty path, so the
// caller carries on to its own size check.
BezPath parse(std::string_view s) {
  auto p = parse_svg_path(s);
  EXPECT_TRUE(p) << s << ": " << (p ? "" : to_string(p.error()));
  return p ? *p : BezPath{};
}

TEST(SvgPath, CommandsBecomeElements) {
  struct Case {
    const char* data;
    std::vector<PathEl> els;
  };
  // Smooth commands mirror the previous control point about the current point: after controls
  // (2,3) and end (4,4), S starts with 2*(4,4) - (2,3) = (6,5). With no previous curve, the
  // current point itself is used. Numbers need no separator where a sign or second dot starts a
  // new one: "-1.5.5e1" reads as -1.5 and 5. After a close the current point is the subpath's
  // start, so "l 1 1" from (5,5) reaches (6,6).
  const Case cases[] = {
      {"", {}},
      {"  \n ", {}},
      {"M 10 20 L 30 40 Z",
       {PathEl::move_to({10, 20}), PathEl::line_to({30, 40}), PathEl::close_path()}},
      {"m10 20 l5 5 l-5 0z",
       {PathEl::move_to({10, 20}), PathEl::line_to({15, 25}), PathEl::line_to({10, 25}),
        PathEl::close_path()}},
      {"M1,2 3,4 5,6", {PathEl::move_to({1, 2}), PathEl::line_to({3, 4}), PathEl::line_to({5, 6})}},
      {"m1 2 3 4", {PathEl::move_to({1, 2}), PathEl::line_to({4, 6})}},
      {"M0 0H10V5h-3v-2",
       {PathEl::move_to({0, 0}), PathEl::line_to({10, 0}), PathEl::line_to({10, 5}),
        PathEl::line_to({7, 5}), PathEl::line_to({7, 3})}},
      {"M0 0C1 2 3 4 5 6", {PathEl::move_to({0, 0}), PathEl::curve_to({1, 2}, {3, 4}, {5, 6})}},
      {"M1 1c1 2 3 4 5 6", {PathEl::move_to({1, 1}), PathEl::curve_to({2, 3}, {4, 5}, {6, 7})}},
      {"M0 0C0 1 2 3 4 4S8 5 8 8",
       {PathEl::move_to({0, 0}), PathEl::curve_to({0, 1}, {2, 3}, {4, 4}),
        PathEl::curve_to({6, 5}, {8, 5}, {8, 8})}},
      {"M0 0S2 2 4 0", {PathEl::move_to({0, 0}), PathEl::curve_to({0, 0}, {2, 2}, {4, 0})}},
      {"M0 0Q5 5 10 0T20 0",
       {PathEl::move_to({0, 0}), PathEl::quad_to({5, 5}, {10, 0}),
        PathEl::quad_to({15, -5}, {20, 0})}},
      {"M0 0q5 5 10 0t10 0",
       {PathEl::move_to({0, 0}), PathEl::quad_to({5, 5}, {10, 0}),
        PathEl::quad_to({15, -5}, {20, 0})}},
      {"M0 0T4 4", {PathEl::move_to({0, 0}), PathEl::quad_to({0, 0}, {4, 4})}},
      {"M-1.5.5e1 2E-1-3", {PathEl::move_to({-1.5, 5}), PathEl::line_to({0.2, -3})}},
      {"M+1 +2", {PathEl::move_to({1, 2})}},
      {"M 0 0 L 10 0 Z L 0 10",
       {PathEl::move_to({0, 0}), PathEl::line_to({10, 0}), PathEl::close_path(),
        PathEl::line_to({0, 10})}},
      {"M 5 5 L 10 0 z l 1 1",
       {PathEl::move_to({5, 5}), PathEl::line_to({10, 0}), PathEl::close_path(),
        PathEl::line_to({6, 6})}},
      {"M0 0 A 5 5 0 0 1 0 0", {PathEl::move_to({0, 0})}},
      {"M0 0 A 0 5 0 0 1 10 0", {PathEl::move_to({0, 0}), PathEl::line_to({10, 0})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const BezPath p = parse(c.data);
    // Must stop the test on a mismatch, because the loop below indexes the expected elements by
    // the parsed path's size.
    ASSERT_EQ(p.size(), c.els.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].kind, c.els[i].kind) << i;
      for (std::size_t j = 0; j < p[i].point_count(); ++j) {
        EXPECT_NEAR(p[i].p[j].x, c.els[i].p[j].x, 1e-12) << i;
        EXPECT_NEAR(p[i].p[j].y, c.els[i].p[j].y, 1e-12) << i;
      }
    }
  }
}

// Points along every curve of the path, for tolerance checks.
std::vector<Point> samples(const BezPath& p) {
  std::vector<Point> out;
  Point last;
  for (const PathEl& el : p.elements()) {
    if (el.kind == PathEl::Kind::CurveTo) {
      for (int i = 0; i <= 8; ++i) {
        // Cubic Bernstein weights; at t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
        const double t = i / 8.0, s = 1 - t;
        out.push_back(last * (s * s * s) + el.p[0] * (3 * s * s * t) + el.p[1] * (3 * s * t * t) +
                      el.p[2] * (t * t * t));
      }
    }
    if (el.kind != PathEl::Kind::ClosePath) last = el.end();
  }
  return out;
}

TEST(SvgPath, ArcsEndExactlyAndFollowTheEllipse) {
  struct Case {
    const char* data;
    Point end;
    Point center;
    double rx, ry;  // axis-aligned
    double max_y;   // which way the arc bulges: the largest y it reaches
  };
  // In the third case radius 1 cannot span a chord of 20, so it is scaled to 10. The centre is
  // then (15,5) and the lowest point on screen is y = 5 + 10 = 15.
  const Case cases[] = {
      // Half circle from (0,0) to (20,0), sweep flag 1 (clockwise on screen): through (10,-10).
      {"M0 0 A10 10 0 0 1 20 0", {20, 0}, {10, 0}, 10, 10, 0.0},
      // Sweep flag 0: the other half, through (10, 10).
      {"M0 0 A10 10 0 0 0 20 0", {20, 0}, {10, 0}, 10, 10, 10.0},
      // Relative, radii too small: scaled up to just span the chord.
      {"M5 5 a1 1 0 0 0 20 0", {25, 5}, {15, 5}, 10, 10, 15.0},
      // Quarter of an ellipse, small arc.
      {"M0 0 A20 10 0 0 1 20 10", {20, 10}, {0, 10}, 20, 10, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const BezPath p = parse(c.data);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[p.size() - 1].end(), c.end);  // exact, not merely close
    double max_y = -1e9;
    for (Point s : samples(p)) {
      // Dividing by the radii maps the ellipse to a unit circle, so each sample should lie at
      // distance 1 from the centre.
      const double e = std::hypot((s.x - c.center.x) / c.rx, (s.y - c.center.y) / c.ry);
      EXPECT_NEAR(e, 1.0, 0.002);
      max_y = std::max(max_y, s.y);
    }
    // Both halves of a circle pass the distance check, as they share a centre; only the largest y
    // tells one sweep direction from the other.
    EXPECT_NEAR(max_y, c.max_y, 0.01);
  }

  // Large-arc flag: three quarters of the circle instead of one.
  const BezPath big = parse("M10 0 A10 10 0 1 1 0 10");
  const BezPath small = parse("M10 0 A10 10 0 0 1 0 10");
  // One move plus one curve per quarter turn: 1 + 3 = 4 for the large arc, 1 + 1 = 2 for the small
  // one.
  EXPECT_EQ(big.size(), 4u);
  EXPECT_EQ(small.size(), 2u);
  // Flags may touch the next number.
  EXPECT_EQ(parse("M10 0a10 10 0 1110 10").size(), parse("M10 0 a10 10 0 1 1 10 10").size());
  // A rotated ellipse still ends exactly.
  const BezPath rot = parse("M0 0 A30 10 45 0 1 20 20");
  EXPECT_EQ(rot[rot.size() - 1].end(), (Point{20, 20}));
}

TEST(SvgPath, BadDataIsAnErrorWithItsPosition) {
  struct Case {
    const char* data;
    K kind;
    std::size_t offset;
  };
  // Offsets count from zero and point at the offending token after any skipped spaces, or at the
  // end of the string when data runs out: "M 10" gives 4. In "1 1,,2 2" the first of the two
  // commas is reported, at 11. A number too large for a double, 1e999, is reported at its start.
  const Case cases[] = {
      {"L 10 10", K::MissingMoveTo, 0},
      {"  10 10", K::MissingMoveTo, 2},
      {"M 10", K::ExpectedNumber, 4},
      {"M 10 10 L 5", K::ExpectedNumber, 11},
      {"M 10 10 X 5 5", K::ExpectedCommand, 8},
      {"M 0 0 Z 5 5", K::ExpectedCommand, 8},
      {"M 0 0 L 1 1,,2 2", K::ExpectedCommand, 11},
      {"M 0 0 A 5 5 0 2 1 10 10", K::ExpectedFlag, 14},
      {"M 0 0 A 5 5 0 1", K::ExpectedFlag, 15},
      {"M 1e999 0", K::ExpectedNumber, 2},
      {"M . 0", K::ExpectedNumber, 2},
      {"M 1 2 C 1 2 3 4 5", K::ExpectedNumber, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // Calls the parser directly, since the parse helper would record the expected error as a test
    // failure.
    const auto p = parse_svg_path(c.data);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().kind, c.kind);
    EXPECT_EQ(p.error().offset, c.offset);
  }
  EXPECT_EQ(to_string({K::ExpectedNumber, 4}),
            "datos de trazado SVG: se esperaba un número (posición 4)");
  EXPECT_EQ(to_string({K::MissingMoveTo, 0}),
            "datos de trazado SVG: deben empezar por M o m (posición 0)");
}

}  // namespace
