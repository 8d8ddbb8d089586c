// Layers with compose and blend modes, luminance masks and blurred rounded rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "plat/vector/raster.hpp"
#include "raster_support.hpp"

namespace {

using namespace raster_test;

// Blue backdrop on x < 60; a layer clipped to the top half holds red on x >= 40.
Scene compose_scene(Compose compose) {
  // The fill runs the full height while the layer is clipped to y < 50, so the upper half has
  // three columns: backdrop alone up to x = 40, both shapes up to 60, and red alone beyond that.
  // The lower half keeps what was there before the layer.
  Scene s;
  s.fill(FillRule::NonZero, {}, kBlue, std::nullopt, rect(0, 0, 60, 100));
  s.push_layer({Mix::Normal, compose}, 1.f, {}, rect(0, 0, 100, 50));
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(40, 0, 100, 100));
  s.pop_layer();
  return s;
}

// A compose mode works on the layer's whole clip, including where the layer holds nothing.
// Destination-in therefore clears the blue at x = 20, where the source alpha is 0, yet leaves it
// at the same x below the clip.
TEST(RasterLayers, EachComposeModeInsideTheClipOnlyOutsideItTheBackdropStays) {
  constexpr std::array<int, 4> blue{0, 0, 255, 255}, red{255, 0, 0, 255}, clear{0, 0, 0, 0};
  struct Case {
    const char* name;
    Compose compose;
    std::array<int, 4> backdrop_only, both, source_only;
  };
  // Each row follows from the two alphas, which are 0 or 1 at the probes. Source-out keeps the
  // source times (1 - backdrop alpha), so red survives at x = 80 and vanishes at x = 50; xor drops
  // the overlap and keeps both sides.
  const Case cases[] = {
      {"source-over", Compose::SrcOver, blue, red, red},
      {"destination-in", Compose::DestIn, clear, blue, clear},
      {"source-in", Compose::SrcIn, clear, red, clear},
      {"source-out", Compose::SrcOut, clear, clear, red},
      {"xor", Compose::Xor, blue, clear, red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base has to be transparent: over an opaque one the backdrop alpha would be 1 at every
    // pixel, and the columns without blue would no longer behave as empty.
    const Pixmap p = render(compose_scene(c.compose), 100, 100, kClear);
    expect_probes(p, {{"backdrop only", 20, 25, c.backdrop_only},
                      {"both", 50, 25, c.both},
                      {"source only", 80, 25, c.source_only},
                      {"outside the clip, backdrop", 20, 75, blue},
                      {"outside the clip, nothing", 80, 75, clear}});
  }
}

// The scene draws no backdrop of its own; the base colour given to the render plays that part. The
// layer's clip covers the whole pixmap, so the right half tests a layer that is present but empty.
TEST(RasterLayers, BlendModesMixWithTheBackdrop) {
  // Backdrop grey 0.5; source (1, 0.5, 0) on the left half of an unbounded layer.
  struct Case {
    const char* name;
    BlendMode blend;
    float alpha;
    std::array<int, 4> mixed;
  };
  // Worked per channel with backdrop b = 0.5 and source s = (1, 0.5, 0): multiply gives b·s =
  // (0.5, 0.25, 0), screen 1 - (1 - b)(1 - s) = (1, 0.75, 0.5). Luminosity takes 0.3·1 + 0.59·0.5
  // = 0.595, or 152. At half alpha the multiply result is averaged with the backdrop: (0.5, 0.375,
  // 0.25).
  const Case cases[] = {
      {"multiply", {Mix::Multiply}, 1.f, {128, 64, 0, 255}},
      {"screen", {Mix::Screen}, 1.f, {255, 191, 128, 255}},
      {"darken", {Mix::Darken}, 1.f, {128, 128, 0, 255}},
      {"difference", {Mix::Difference}, 1.f, {128, 0, 128, 255}},
      {"overlay on mid grey is the source", {Mix::Overlay}, 1.f, {255, 128, 0, 255}},
      {"luminosity: the grey at the source's luminance",
       {Mix::Luminosity},
       1.f,
       {152, 152, 152, 255}},
      {"multiply at half alpha", {Mix::Multiply}, 0.5f, {128, 96, 64, 255}},
      {"multiply then source-in (own compositing)",
       {Mix::Multiply, Compose::SrcIn},
       1.f,
       {128, 64, 0, 255}},
      {"multiply then xor over an opaque backdrop clears it",
       {Mix::Multiply, Compose::Xor},
       1.f,
       {0, 0, 0, 0}},
      {"screen then destination-in keeps the backdrop",
       {Mix::Screen, Compose::DestIn},
       1.f,
       {128, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.push_layer(c.blend, c.alpha, {}, rect(0, 0, 100, 100));
    s.fill(FillRule::NonZero, {}, Color{1, 0.5f, 0, 1}, std::nullopt, rect(0, 0, 50, 100));
    s.pop_layer();
    const Pixmap p = render(s, 100, 100, Color{0.5f, 0.5f, 0.5f, 1});
    // Source-over leaves the backdrop alone under an empty layer whatever the mix, so this grey
    // holds for the cases that keep the default compose mode.
    std::array<int, 4> untouched{128, 128, 128, 255};
    if (c.blend.compose == Compose::Xor || c.blend.compose == Compose::DestIn ||
        c.blend.compose == Compose::SrcIn) {
      // Where the layer is empty: xor keeps the backdrop, destination-in and source-in clear it.
      untouched = c.blend.compose == Compose::Xor ? untouched : std::array<int, 4>{0, 0, 0, 0};
    }
    expect_probes(p, {{"mixed", 25, 50, c.mixed}, {"layer empty here", 75, 50, untouched}});
  }
}

// The mask layer is pushed inside the content layer, after the content. Its pop scales what the
// content layer holds so far, and the outer pop then blends the result over white, which is why
// hidden content shows as white.
TEST(RasterLayers, LuminanceMaskLimitsTheContentBelowIt) {
  Scene s;
  s.push_layer({}, 1.f, {}, rect(0, 0, 90, 10));  // content
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 90, 10));
  s.push_luminance_mask_layer(1.f, {}, rect(0, 0, 60, 10));  // mask covers x < 60 only
  s.fill(FillRule::NonZero, {}, kWhite, std::nullopt, rect(0, 0, 20, 10));
  // Grey 0.5 has luminance 0.5, so half of the red remains over white: 255 in red and about 128 in
  // green and blue.
  s.fill(FillRule::NonZero, {}, Color{0.5f, 0.5f, 0.5f, 1}, std::nullopt, rect(20, 0, 40, 10));
  s.fill(FillRule::NonZero, {}, kBlack, std::nullopt, rect(40, 0, 60, 10));
  s.pop_layer();
  s.pop_layer();
  expect_probes(render(s, 100, 10),
                {{"white mask keeps", 10, 5, {255, 0, 0, 255}},
                 {"grey mask halves", 30, 5, {255, 128, 128, 255}},
                 {"black mask hides", 50, 5, {255, 255, 255, 255}},
                 {"outside the mask's clip the content stays", 70, 5, {255, 0, 0, 255}},
                 {"outside the content", 95, 5, {255, 255, 255, 255}}});

  // Half alpha on the mask layer halves what a white mask lets through.
  Scene h;
  // Mask luminance 1 times layer alpha 0.5 gives the same half red as the grey strip above.
  h.push_layer({}, 1.f, {}, rect(0, 0, 10, 10));
  h.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 10, 10));
  h.push_luminance_mask_layer(0.5f, {}, rect(0, 0, 10, 10));
  h.fill(FillRule::NonZero, {}, kWhite, std::nullopt, rect(0, 0, 10, 10));
  h.pop_layer();
  h.pop_layer();
  expect_probes(render(h, 10, 10), {{"half", 5, 5, {255, 128, 128, 255}}});
}

TEST(RasterLayers, AlphaMaskThroughDestinationIn) {
  // The image-mask recipe in alpha mode: content, then a destination-in layer with the mask.
  const std::vector<std::uint8_t> mask = {0, 0, 0, 255, 0, 0, 0, 0};  // opaque, transparent
  // The mask's visible pixel is black, so its luminance would hide the red; that the red stays
  // shows that destination-in looks at alpha alone. Scaled by 10, the two mask pixels meet at x =
  // 10, and the probes at 3 and 17 keep well away from that seam.
  Scene s;
  s.push_layer({}, 1.f, {}, rect(0, 0, 20, 10));
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 20, 10));
  s.push_layer({Mix::Normal, Compose::DestIn}, 1.f, {}, rect(0, 0, 20, 10));
  s.draw_image({Blob(mask), ImageFormat::Rgba8, ImageAlphaType::Alpha, 2, 1}, Affine::scale(10));
  s.pop_layer();
  s.pop_layer();
  expect_probes(render(s, 20, 10), {{"opaque mask", 3, 5, {255, 0, 0, 255}},
                                    {"transparent mask", 17, 5, {255, 255, 255, 255}}});
}

// Coverage of black over white at a pixel, 0..1.
double coverage(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
  // Green falls from 255 on bare white to 0 under full black, so this holds only for black drawn
  // on a white base.
  return 1.0 - p.pixel(x, y)[1] / 255.0;
}

// With an edge at 50.5, the centre of pixel 50 lies exactly on it and gets half coverage. Sigma is
// 10, so pixels 60, 40 and 30 sit at +1, -1 and -2 sigma, where the normal distribution gives
// 0.8413, 0.1587 and 0.0228. The opposite edge is 20 sigma away and adds nothing measurable.
TEST(RasterBlur, EdgesFollowTheNormalDistribution) {
  struct Case {
    const char* name;
    double radius;
    Affine transform;
  };
  const Case cases[] = {
      {"square corners", 0.0, {}},
      {"rounded corners leave the straight edges alone", 24.0, {}},
      {"under a translation", 0.0, Affine::translate(-20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    // For the translation by -20 this is +20: the rectangle is given at 70.5 and lands at 50.5, so
    // the same probes serve all cases.
    const double dx = -c.transform.e;  // keep the drawn edges on the same pixels
    s.draw_blurred_rounded_rect(c.transform, {50.5 + dx, 50.5, 250.5 + dx, 250.5}, kBlack, c.radius,
                                10.0);
    const Pixmap p = render(s, 300, 300);
    // About three steps of a 0..255 channel.
    const double tol = 0.012;
    EXPECT_NEAR(coverage(p, 50, 150), 0.5, tol) << "on the left edge";
    EXPECT_NEAR(coverage(p, 60, 150), 0.8413, tol) << "one sigma inside";
    EXPECT_NEAR(coverage(p, 40, 150), 0.1587, tol) << "one sigma outside";
    EXPECT_NEAR(coverage(p, 30, 150), 0.0228, tol) << "two sigma outside";
    EXPECT_NEAR(coverage(p, 250, 150), 0.5, tol) << "on the right edge";
    EXPECT_NEAR(coverage(p, 150, 50), 0.5, tol) << "on the top edge";
    EXPECT_NEAR(coverage(p, 150, 150), 1.0, tol) << "centre";
    EXPECT_NEAR(coverage(p, 5, 5), 0.0, tol) << "far outside";
    if (c.radius == 0.0) {
      // Both edges pass through this pixel's centre and their coverages multiply: 0.5 × 0.5.
      EXPECT_NEAR(coverage(p, 50, 50), 0.25, tol) << "square corner: a quarter";
    } else {
      // Rounded corners are left approximate: lighter than a square one, darker inside.
      EXPECT_LT(coverage(p, 50, 50), 0.25) << "rounded corner";
      // A loose lower bound: a square corner would give about 0.8413² = 0.71 here, one sigma
      // inside both edges.
      EXPECT_GT(coverage(p, 60, 60), 0.3) << "inside the rounded corner";
    }
  }

  // Colour and alpha scale the result; zero blur is a sharp edge; nothing for an empty rect.
  Scene s;
  // With sigma 0 the rectangle ends exactly at x = 50, so pixel 50 must be pure white while pixel
  // 25 has the full half-alpha red.
  s.draw_blurred_rounded_rect({}, {0, 0, 50, 50}, Color{1, 0, 0, 0.5f}, 0, 0);
  s.draw_blurred_rounded_rect({}, {60, 60, 60, 90}, kBlack, 0, 4);
  const Pixmap p = render(s, 100, 100);
  expect_probes(p, {{"half red", 25, 25, {255, 128, 128, 255}},
                    {"sharp edge", 50, 25, {255, 255, 255, 255}},
                    {"zero-width rect draws nothing", 60, 75, {255, 255, 255, 255}}});
}

// One rasterizer kept from frame to frame reuses a blur it drew before only where the blur is
// the same: each frame must look like the same scene drawn by a fresh rasterizer.
TEST(RasterBlur, ARasterizerKeptAcrossFramesDrawsEachFrameAfresh) {
  struct Frame {
    const char* name;
    double x;
    Color color;
    double sigma;
  };
  // The middle steps change one property at a time (place, colour, sigma), so a reuse test that
  // ignores one of them fails on the frame named after it. The last frame returns to the first
  // blur after others have been drawn.
  const Frame frames[] = {
      {"first", 20, kBlack, 6},      {"the same again", 20, kBlack, 6},
      {"moved", 45, kBlack, 6},      {"recoloured", 45, kRed, 6},
      {"blurred more", 45, kRed, 9}, {"back where it began", 20, kBlack, 6},
  };
  // Declared outside the loop so that its kept blurs outlive each frame; the free render() builds
  // a new rasterizer on each call and gives the reference.
  Rasterizer kept;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    Scene s;
    s.draw_blurred_rounded_rect({}, {f.x, 20, f.x + 40, 60}, f.color, 8, f.sigma);
    const auto through = kept.render(s, 100, 80, kWhite);
    ASSERT_TRUE(through);
    // Compared byte for byte, without tolerance: a reused blur may not differ even by rounding.
    EXPECT_EQ(through->data, render(s, 100, 80).data);
  }
}

TEST(RasterBlur, ShadowsUnderPanelsWriteAPngToLookAt) {
  Scene s;
  for (int i = 0; i < 3; ++i) {
    const double x = 30 + i * 110;
    // The shadow goes in before its panel, which then covers all but the rim and the 6 pixels by
    // which it is shifted down. Sigma grows 4, 10, 16 from left to right.
    s.draw_blurred_rounded_rect(Affine::translate(0, 6), {x, 30, x + 80, 110}, Color{0, 0, 0, 0.6f},
                                12, 4.0 + 6.0 * i);
    s.fill(FillRule::NonZero, {}, Color{0.96f, 0.96f, 0.98f, 1}, std::nullopt,
           RoundedRect::make({x, 30, x + 80, 110}, 12).to_path());
  }
  // The strip is only for the eye; no probe reads it. It is multiplied over the shadows that
  // already reach down there.
  s.push_layer({Mix::Multiply}, 1.f, {}, rect(0, 130, 360, 170));
  Gradient g{LinearGradient{{0, 0}, {360, 0}},
             Extend::Pad,
             {{0.f, kRed}, {0.5f, Color{1, 1, 0, 1}}, {1.f, kBlue}}};
  s.fill(FillRule::NonZero, {}, g, std::nullopt, rect(0, 130, 360, 170));
  s.pop_layer();
  const Pixmap p = render(s, 360, 180, Color{0.85f, 0.87f, 0.9f, 1});
  keep_png("shadows", p);
  // Row 114 is below the panel's end at 110 but inside the shifted shadow, which ends at 116; (5,
  // 5) is about six sigma from the nearest shadow and shows the base colour. The margin of 20
  // rules out a difference due to rounding.
  EXPECT_LT(p.pixel(70, 114)[1] + 20, p.pixel(5, 5)[1]) << "the shadow shows below the first panel";
}

}  // namespace
