// Small solid shapes are blended from coverage masks kept between renders: they must land where
// cairo draws them, wherever they move, in layers too, and past the masks' memory budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "plat/vector/svg_path.hpp"
#include "raster_support.hpp"

namespace {

using namespace raster_test;

constexpr std::uint32_t kSide = 96;

// A backdrop that is not one colour, so blending mistakes show.
void backdrop(Scene& s) {
  for (int i = 0; i < 6; ++i)
    s.fill(FillRule::NonZero, {},
           Color{0.15f * static_cast<float>(i), 0.4f, 0.9f - 0.1f * static_cast<float>(i), 1},
           std::nullopt, rect(16.0 * i, 0, 16.0 * i + 16, kSide));
}

BezPath svg(const char* d) {
  auto p = parse_svg_path(d);
  EXPECT_TRUE(p);
  return p ? *p : BezPath{};
}

// A clip that is not whole-pixel rectangles, away from the shapes: what is drawn under it goes
// to cairo.
BezPath round_clip() {
  return rect(0.5, 0.5, kSide - 0.5, kSide - 0.5);
}

// The shape alone, or (`by_cairo`) under that clip.
template <class Draw>
void shape(Scene& s, bool by_cairo, Draw draw) {
  if (by_cairo) s.push_layer({}, 1.f, {}, round_clip());
  draw();
  if (by_cairo) s.pop_layer();
}

struct ShapeCase {
  const char* name;
  std::function<void(Scene&, const Affine& at, bool by_cairo)> draw;
};

int largest_difference(const Pixmap& a, const Pixmap& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.data.size(); ++i)
    most = std::max(most, std::abs(int{a.data[i]} - int{b.data[i]}));
  return most;
}

TEST(ShapeMasks, SmallShapesLandWhereCairoDrawsThemWhereverTheyMove) {
  Stroke icon;
  icon.width = 1.9;
  Stroke miter;
  miter.width = 3;
  miter.join = Join::Miter;
  miter.miter_limit = 6;
  miter.start_cap = miter.end_cap = Cap::Butt;
  Stroke no_limit = miter;  // past what the scene keeps (a half float): cairo's default then
  no_limit.width = 1.5;
  no_limit.miter_limit = 1e6;
  const BezPath heart = svg(
      "M 12 20.5 C 3 14.5, 2 10.5, 3.5 7.5 C 5.5 3.5, 10.5 4, 12 8 C 13.5 4, 18.5 3.5, 20.5 7.5 "
      "C 22 10.5, 21 14.5, 12 20.5 Z");
  const BezPath wedge = svg("M 0 8 L 30 0 L 12 26");
  const BezPath ring = svg("M 0 12 A 12 12 0 1 0 24 12 A 12 12 0 1 0 0 12 Z "
                           "M 6 12 A 6 6 0 1 0 18 12 A 6 6 0 1 0 6 12 Z");
  const ShapeCase cases[] = {
      {"an icon's stroke, round caps and joins",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         shape(s, by_cairo, [&] {
           s.stroke(icon, at, Color{0.95f, 0.95f, 1, 1}, std::nullopt, heart);
         });
       }},
      {"mitred corners that reach past the path's box, scaled",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         shape(s, by_cairo, [&] {
           s.stroke(miter, at * Affine::scale(1.5), Color{0.3f, 0.9f, 0.4f, 1}, std::nullopt,
                    wedge);
         });
       }},
      {"a miter limit too large to keep",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         shape(s, by_cairo, [&] {
           s.stroke(no_limit, at, Color{0.9f, 0.9f, 0.2f, 1}, std::nullopt, wedge);
         });
       }},
      {"an even-odd ring, half transparent",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         shape(s, by_cairo, [&] {
           s.fill(FillRule::EvenOdd, at, Color{1, 0.8f, 0.1f, 0.5f}, std::nullopt, ring);
         });
       }},
      {"a rounded button, turned",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         shape(s, by_cairo, [&] {
           s.fill(FillRule::NonZero, at * Affine::rotate(0.3), Color{0.9f, 0.2f, 0.3f, 1},
                  std::nullopt, RoundedRect::make({0, 0, 26, 26}, 6).to_path());
         });
       }},
      {"inside a layer at 60 %",
       [&](Scene& s, const Affine& at, bool by_cairo) {
         s.push_layer({}, 0.6f, {}, rect(8, 8, 88, 88));
         shape(s, by_cairo, [&] {
           s.stroke(icon, at * Affine::scale(2), Color{0.1f, 0.1f, 0.1f, 1}, std::nullopt, heart);
         });
         s.pop_layer();
       }},
  };
  // The same fractions at whole pixels apart share one mask.
  const double offsets[] = {10, 10.25, 10.5, 31.25, 40.5, 44.75};
  for (const ShapeCase& c : cases) {
    Rasterizer masks;  // kept: later offsets reuse what earlier ones made
    for (double x : offsets) {
      const Affine at = Affine::translate(x, x * 0.5 + 6.4);
      Scene masked;
      backdrop(masked);
      c.draw(masked, at, false);
      Scene by_cairo;
      backdrop(by_cairo);
      c.draw(by_cairo, at, true);
      auto a = masks.render(masked, kSide, kSide, kWhite);
      ASSERT_TRUE(a);
      const Pixmap b = render(by_cairo, kSide, kSide, kWhite);
      Scene bare;
      backdrop(bare);
      EXPECT_GT(largest_difference(*a, render(bare, kSide, kSide, kWhite)), 40)
          << c.name << " at " << x << ": nothing drawn";
      // Cairo rounds coverage and blend apart; the masks round them together.
      EXPECT_LE(largest_difference(*a, b), 2) << c.name << " at " << x;
    }
  }
}

TEST(ShapeMasks, PastTheBudgetShapesStillDraw) {
  // Distinct discs of 60 px, more than the masks' memory holds, one over the other: the last
  // one drawn shows, in the first render and in the next.
  Scene s;
  constexpr int kDiscs = 1400;
  for (int i = 0; i < kDiscs; ++i) {
    const double r = 30 + 1e-3 * i;
    BezPath disc = svg("M -1 0 A 1 1 0 1 0 1 0 A 1 1 0 1 0 -1 0 Z");
    const float shade = static_cast<float>(i % 7) / 7.f;
    s.fill(FillRule::NonZero, Affine::translate(48, 48) * Affine::scale(r), Color{shade, 0, 1, 1},
           std::nullopt, disc);
  }
  Rasterizer r;
  for (int round = 0; round < 2; ++round) {
    auto p = r.render(s, kSide, kSide, kWhite);
    ASSERT_TRUE(p);
    const float last = static_cast<float>((kDiscs - 1) % 7) / 7.f;
    expect_probes(*p, {{"the last disc's middle", 48, 48,
                        {static_cast<int>(std::lround(last * 255)), 0, 255, 255}}});
    expect_probes(*p, {{"outside every disc", 2, 2, {255, 255, 255, 255}}});
  }
}

}  // namespace
