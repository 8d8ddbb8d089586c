// A theme colour captured as bytes, and the version lane's painter read back from the scene where
// the layout hands it fractional rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "korin_app_vistral/paint.hpp"
#include "korin_app_vistral/proyecto.hpp"
#include "support/scene_commands.hpp"

namespace {

namespace pv = plat::vector;
namespace proyecto = korin_app_vistral::proyecto;
using korin_app_vistral::paint::color_bytes;
using vistral_compositor::PaintRect;
using vistral_test::Cmd;
using vistral_test::commands;

TEST(ColorBytes, EachChannelTimes255ClampedAndTruncated) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    pv::Color colour;
    std::array<std::uint8_t, 3> bytes;
  };
  const Case cases[] = {
      {"the Dark accent comes back exactly",
       vistral_theme::Theme::default_().accent,
       {110, 140, 220}},
      {"truncated, not rounded", {0.999f, 0.5f, 0.0039f}, {254, 127, 0}},
      {"clamped at both ends", {1.5f, -0.2f, inf}, {255, 0, 255}},
      {"NaN gives 0, alpha ignored", {nan, 1.f, -inf, 0.f}, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(color_bytes(c.colour), c.bytes);
  }
  // Every byte a theme is written in survives the trip.
  for (int b = 0; b < 256; ++b) {
    const float f = static_cast<float>(b) / 255.f;
    EXPECT_EQ(color_bytes({f, f, f, 1.f})[0], b);
  }
}

// The centre is worked in float and widened afterwards: x + 11 and y + 15 rounded to float, so a
// fractional rectangle lands where the row's layout puts it, not where double arithmetic would.
TEST(VersionLane, CentreInFloatLineThenMarker) {
  const PaintRect r{8.3f, 100.7f, 22.f, 30.f};
  const double cx = static_cast<double>(8.3f + 11.f);
  const double cy = static_cast<double>(100.7f + 15.f);
  const double bottom = static_cast<double>(100.7f + 30.f);
  struct Case {
    const char* name;
    proyecto::Lane lane;
    double from, to, half;
    pv::Color marker;
  };
  const pv::Color grey{180.f / 255.f, 184.f / 255.f, 200.f / 255.f, 1.f};
  const Case cases[] = {
      {"first, the head",
       {.first = true, .current = true, .accent = {1, 2, 3}},
       cy,
       bottom,
       5.0,
       {1.f / 255.f, 2.f / 255.f, 3.f / 255.f, 1.f}},
      {"between", {}, static_cast<double>(100.7f), bottom, 3.5, grey},
      {"last", {.last = true, .accent = {1, 2, 3}}, static_cast<double>(100.7f), cy, 3.5, grey},
      {"alone", {.first = true, .last = true}, cy, cy, 3.5, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pv::Scene scene;
    proyecto::paint_lane(scene, r, c.lane);
    const std::vector<Cmd> cmds = commands(scene);
    ASSERT_EQ(vistral_test::shape_of(cmds), "SF");
    EXPECT_EQ(cmds[0].bounds->x0, cx);
    EXPECT_EQ(cmds[0].bounds->x1, cx);
    EXPECT_EQ(cmds[0].bounds->y0, c.from);
    EXPECT_EQ(cmds[0].bounds->y1, c.to);
    EXPECT_EQ(cmds[0].transform, pv::Affine::identity());
    EXPECT_FALSE(cmds[1].even_odd);
    EXPECT_EQ(cmds[1].transform, pv::Affine::identity());
    EXPECT_EQ(*cmds[1].bounds, (pv::Rect{cx - c.half, cy - c.half, cx + c.half, cy + c.half}));
    EXPECT_EQ(cmds[1].color, c.marker);
  }
}

}  // namespace
