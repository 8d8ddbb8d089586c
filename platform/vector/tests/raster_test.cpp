/*
 * Draws small scenes and compares chosen pixels, or whole buffers, with values worked out by hand
 * or rendered by a fresh rasterizer. In the table tests each case records its drawing into a new
 * Scene, the shared render() turns it into a Pixmap, and expect_probes() allows each channel to be
 * off by one. Other tests hold on to a Rasterizer, because what it keeps between renders, canvases
 * and images, is what they check. The rest cover unusable input, size limits, and drawing straight
 * into memory the caller owns.
 */
#include "plat/vector/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "plat/vector/svg_path.hpp"
#include "raster_support.hpp"

namespace {

using namespace raster_test;

// Puts the stops at offsets 0 and 1, so a colour at position t along the gradient is simply a·(1 -
// t) + b·t, the formula behind the expected values below.
Gradient two_stops(std::variant<LinearGradient, RadialGradient, SweepGradient> kind, Color a,
                   Color b, Extend extend = Extend::Pad) {
  return Gradient{kind, extend, {{0.f, a}, {1.f, b}}};
}

// An initializer_list only refers to its elements. They live as long as the array of cases because
// each case is brace-initialized in place there; a case copied out of the array must not outlive
// it.
struct SceneCase {
  const char* name;
  std::function<void(Scene&)> draw;
  std::initializer_list<Probe> probes;
  Color base = kWhite;
};

// Expected values are taken at pixel centres: pixel x samples a gradient at x + 0.5. That is why
// many of them are a step or two away from the round number.
TEST(Raster, SmallScenesAtChosenPixels) {
  const SceneCase cases[] = {
      {"solid fill: inside, outside, half-covered edge",
       [](Scene& s) { s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(10.5, 10, 30, 30)); },
       {{"inside", 20, 20, {255, 0, 0, 255}},
        {"outside", 5, 5, {255, 255, 255, 255}},
        {"left edge half covered", 10, 20, {255, 128, 128, 255}},
        {"right edge column not covered", 30, 20, {255, 255, 255, 255}}}},
      {"transform places the path",
       [](Scene& s) {
         // The scale applies first: the 5-unit square becomes 10 pixels wide and then moves to x
         // 20..30, y 0..10. Pixel (29, 9) is its last one; column 19 and row 10 are just outside.
         s.fill(FillRule::NonZero, Affine::translate(20, 0) * Affine::scale(2), kBlue, std::nullopt,
                rect(0, 0, 5, 5));
       },
       {{"moved and scaled", 29, 9, {0, 0, 255, 255}},
        {"left of it", 19, 5, {255, 255, 255, 255}},
        {"below it", 25, 10, {255, 255, 255, 255}}}},
      {"over a transparent base the pixels stay premultiplied",
       [](Scene& s) {
         // Alpha 0.5 is stored as 128 and red is multiplied by it, giving 128 and not 255.
         s.fill(FillRule::NonZero, {}, Color{1, 0, 0, 0.5f}, std::nullopt, rect(0, 0, 10, 10));
       },
       {{"half red", 5, 5, {128, 0, 0, 128}}, {"nothing", 15, 15, {0, 0, 0, 0}}},
       kClear},
      {"non-zero fills the nested square, even-odd leaves a hole",
       [](Scene& s) {
         // Both squares come from the same helper and so turn the same way: the winding number in
         // the middle is 2, which is non-zero but even.
         BezPath p = rect(0, 0, 40, 40);
         p.extend(rect(10, 10, 30, 30));
         s.fill(FillRule::NonZero, {}, kBlack, std::nullopt, p);
         s.fill(FillRule::EvenOdd, Affine::translate(50, 0), kBlack, std::nullopt, p);
       },
       {{"non-zero centre", 20, 20, {0, 0, 0, 255}},
        {"non-zero ring", 5, 20, {0, 0, 0, 255}},
        {"even-odd centre is a hole", 70, 20, {255, 255, 255, 255}},
        {"even-odd ring", 55, 20, {0, 0, 0, 255}}}},
      {"stroke: width in the path's space, scaled by the transform",
       [](Scene& s) {
         // The line lands at y = 20 with a width of 2 × 2 = 4 pixels, covering y 18..22 and ending
         // at x = 40. A projecting cap would reach x = 42 and touch the last probe.
         BezPath p;
         p.move_to({0, 10});
         p.line_to({20, 10});
         Stroke st;
         st.width = 2;
         st.start_cap = st.end_cap = Cap::Butt;
         s.stroke(st, Affine::scale(2), kBlack, std::nullopt, p);
       },
       {{"on the line", 20, 19, {0, 0, 0, 255}},
        {"on the line's lower half", 20, 21, {0, 0, 0, 255}},
        {"past the 4-pixel width", 20, 23, {255, 255, 255, 255}},
        {"butt cap ends at x 40", 41, 20, {255, 255, 255, 255}}}},
      {"dashed stroke leaves gaps",
       [](Scene& s) {
         // Centred on 5.5 with width 3, the stroke fills rows 4 to 6 entirely, so row 5 has no
         // soft edge. The dashes cover x 0..10 and 20..30, and the probes sit in the middle of
         // each dash and gap.
         BezPath p;
         p.move_to({0, 5.5});
         p.line_to({40, 5.5});
         Stroke st;
         st.width = 3;
         st.start_cap = st.end_cap = Cap::Butt;
         st.dash_pattern = {10, 10};
         s.stroke(st, {}, kBlack, std::nullopt, p);
       },
       {{"first dash", 5, 5, {0, 0, 0, 255}},
        {"gap", 15, 5, {255, 255, 255, 255}},
        {"second dash", 25, 5, {0, 0, 0, 255}},
        {"second gap", 35, 5, {255, 255, 255, 255}}}},
      {"linear gradient: its stops and the middle",
       [](Scene& s) {
         // Pixel 0 samples t = 0.005, and 0.005 × 255 rounds to 1; pixel 50 samples 0.505, which
         // gives 129.
         s.fill(FillRule::NonZero, {}, two_stops(LinearGradient{{0, 0}, {100, 0}}, kBlack, kWhite),
                std::nullopt, rect(0, 0, 100, 10));
       },
       {{"padded start", 0, 5, {1, 1, 1, 255}},
        {"middle", 50, 5, {129, 129, 129, 255}},
        {"end", 99, 5, {254, 254, 254, 255}}}},
      {"linear gradient with a middle stop",
       [](Scene& s) {
         // Pixel 25 samples t = 0.255, which is 0.51 of the way from red to blue: red 0.49 × 255 =
         // 125 and blue 130.
         Gradient g{LinearGradient{{0, 0}, {100, 0}},
                    Extend::Pad,
                    {{0.f, kRed}, {0.5f, kBlue}, {1.f, kRed}}};
         s.fill(FillRule::NonZero, {}, g, std::nullopt, rect(0, 0, 100, 10));
       },
       {{"quarter: half red half blue", 25, 5, {125, 0, 130, 255}},
        {"middle stop", 50, 5, {2, 0, 253, 255}}},
       kWhite},
      {"toward a transparent stop: colours interpolate unpremultiplied, in sRGB",
       [](Scene& s) {
         // A length of 101 puts the centre of pixel 50 exactly at the middle. Unpremultiplied, the
         // mix is (0.5, 0, 0.5) at alpha 0.5, stored as (64, 0, 64, 128); mixing premultiplied
         // colours would lose the blue and give (128, 0, 0, 128).
         s.fill(FillRule::NonZero, {},
                two_stops(LinearGradient{{0, 0}, {101, 0}}, kRed, Color{0, 0, 1, 0}), std::nullopt,
                rect(0, 0, 101, 10));
         // The sweep spans half a turn, so straight down is its middle and must match the linear
         // case; both kinds of gradient have to interpolate alike.
         s.fill(FillRule::NonZero, {},
                two_stops(SweepGradient{{50.5, 50.5}, 0.f, static_cast<float>(std::numbers::pi)},
                          kRed, Color{0, 0, 1, 0}),
                std::nullopt, rect(0, 20, 101, 101));
       },
       {{"linear middle", 50, 5, {64, 0, 64, 128}},
        {"sweep middle (straight down)", 50, 90, {64, 0, 64, 128}}},
       kClear},
      {"brush transform moves the gradient, not the shape",
       [](Scene& s) {
         // The ramp moves to x 40..50 while the rectangle still starts at 0, so pixel 20 gets the
         // padded first colour and pixel 60 the padded last one.
         s.fill(FillRule::NonZero, {}, two_stops(LinearGradient{{0, 0}, {10, 0}}, kBlack, kWhite),
                Affine::translate(40, 0), rect(0, 0, 100, 10));
       },
       {{"before the moved start", 20, 5, {0, 0, 0, 255}},
        {"after the moved end", 60, 5, {255, 255, 255, 255}}}},
      {"radial gradient: centre and rim",
       [](Scene& s) {
         // Pixel (70, 50) is 20.5 across and 0.5 down from the centre, so t = 20.51 / 40 = 0.513,
         // giving red 124 and blue 131.
         s.fill(FillRule::NonZero, {},
                two_stops(RadialGradient{{50, 50}, 0, {50, 50}, 40}, kRed, kBlue), std::nullopt,
                rect(0, 0, 100, 100));
       },
       {{"centre pixel, 0.7 from the centre", 50, 50, {250, 0, 5, 255}},
        {"half radius", 70, 50, {124, 0, 131, 255}},
        {"beyond the rim, padded", 95, 50, {0, 0, 255, 255}}}},
      {"sweep gradient: angles clockwise from the right",
       [](Scene& s) {
         // The centre at 50.5 is the middle of pixel 50, so the vertical and horizontal probes lie
         // exactly on the axes. Since y grows downwards, a positive angle turns clockwise:
         // straight down is t = 0.25, leaving red at 0.75 × 255 = 191.
         s.fill(
             FillRule::NonZero, {},
             two_stops(SweepGradient{{50.5, 50.5}, 0.f, static_cast<float>(2 * std::numbers::pi)},
                       kRed, kBlue),
             std::nullopt, rect(0, 0, 100, 100));
       },
       {{"just below the right axis", 90, 51, {254, 0, 1, 255}},
        {"straight down, a quarter turn", 50, 90, {191, 0, 64, 255}},
        {"left, half a turn", 10, 50, {128, 0, 127, 255}},
        {"up, three quarters", 50, 10, {64, 0, 191, 255}}}},
      {"sweep gradient repeating over a half turn",
       [](Scene& s) {
         // Straight up is three quarters of a turn, t = 1.5 of the half-turn range; repeating
         // drops the whole part and gives 0.5 again, where padding would give white.
         s.fill(FillRule::NonZero, {},
                two_stops(SweepGradient{{50.5, 50.5}, 0.f, static_cast<float>(std::numbers::pi)},
                          kBlack, kWhite, Extend::Repeat),
                std::nullopt, rect(0, 0, 100, 100));
       },
       {{"a quarter turn is the middle", 50, 90, {128, 128, 128, 255}},
        {"three quarters repeats it", 50, 10, {128, 128, 128, 255}}}},
      {"image brush by pixel, nearest",
       [](Scene& s) {
         // Pixels are listed row by row from the top. The scale makes each a 10-pixel square, and
         // the probes are taken near the squares' middles.
         const std::vector<std::uint8_t> px = {255, 0,   0, 255, 0, 0, 255, 255,
                                               0,   255, 0, 255, 0, 0, 0,   0};
         Image img{Blob(px), ImageFormat::Rgba8, ImageAlphaType::Alpha, 2, 2};
         ImageBrush b{img, Extend::Pad, Extend::Pad, ImageQuality::Low};
         s.fill(FillRule::NonZero, Affine::scale(10), b, std::nullopt, rect(0, 0, 2, 2));
       },
       {{"top-left red", 5, 5, {255, 0, 0, 255}},
        {"top-right blue", 15, 5, {0, 0, 255, 255}},
        {"bottom-left green", 5, 15, {0, 255, 0, 255}},
        {"bottom-right transparent", 15, 15, {255, 255, 255, 255}}}},
      {"draw_image with a half-transparent BGRA pixel",
       [](Scene& s) {
         // Read as RGBA these bytes would be red, so the case fails if the channel order is mixed
         // up. Alpha 128/255 leaves 127 of the white in red and green.
         const std::vector<std::uint8_t> px = {255, 0, 0, 128};  // blue at half alpha, BGRA
         s.draw_image({Blob(px), ImageFormat::Bgra8, ImageAlphaType::Alpha, 1, 1},
                      Affine::scale(8));
       },
       {{"blue over white at half", 4, 4, {127, 127, 255, 255}},
        {"outside", 9, 9, {255, 255, 255, 255}}}},
      {"image brush alpha",
       [](Scene& s) {
         // The image itself is opaque, so the grey can only come from the brush's own alpha.
         const std::vector<std::uint8_t> px = {0, 0, 0, 255};
         ImageBrush b{{Blob(px), ImageFormat::Rgba8, ImageAlphaType::AlphaPremultiplied, 1, 1}};
         b.alpha = 0.5f;
         s.fill(FillRule::NonZero, Affine::scale(8), b, std::nullopt, rect(0, 0, 1, 1));
       },
       {{"black at half over white", 4, 4, {128, 128, 128, 255}}}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.draw(s);
    // Each case has its own scene and rasterizer, so the order of the table does not matter.
    expect_probes(render(s, 100, 100, c.base), c.probes);
  }
}

TEST(Raster, ClipsWithBothFillRulesAndLayerAlpha) {
  // Two squares of the same direction again: the fill rule alone decides whether the clip includes
  // x and y 30..70. The fills inside the clips cover the whole pixmap, so the edges seen are the
  // clip's.
  BezPath ring = rect(10, 10, 90, 90);
  ring.extend(rect(30, 30, 70, 70));
  const SceneCase cases[] = {
      {"non-zero clip keeps the whole square",
       [&](Scene& s) {
         s.push_layer({}, 1.f, {}, ring, FillRule::NonZero);
         s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 100, 100));
         s.pop_layer();
       },
       {{"inside both", 50, 50, {255, 0, 0, 255}},
        {"ring", 20, 50, {255, 0, 0, 255}},
        {"outside", 5, 50, {255, 255, 255, 255}}}},
      {"even-odd clip cuts the hole; its edges are anti-aliased",
       [&](Scene& s) {
         // Moved by half a pixel, the outer edge falls at x = 10.5 and the inner one at 30.5, so
         // pixels 10 and 30 are each half inside the clip.
         s.push_layer({}, 1.f, Affine::translate(0.5, 0), ring, FillRule::EvenOdd);
         s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 100, 100));
         s.pop_layer();
       },
       {{"hole", 50, 50, {255, 255, 255, 255}},
        {"ring", 20, 50, {255, 0, 0, 255}},
        {"outer clip edge half covered", 10, 50, {255, 128, 128, 255}},
        {"inner clip edge half covered", 30, 50, {255, 128, 128, 255}}}},
      {"layer alpha halves what it holds",
       [](Scene& s) {
         // The alpha applies once, to the finished layer. Applied to each fill instead, the
         // overlap would reach 0.75 and show (255, 64, 64).
         s.push_layer({}, 0.5f, {}, rect(0, 0, 100, 100));
         s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 50, 100));
         s.fill(FillRule::NonZero, {}, kRed, std::nullopt,
                rect(25, 0, 75, 100));  // overlap stays at half
         s.pop_layer();
       },
       {{"half red", 10, 50, {255, 128, 128, 255}},
        {"overlap is not darker", 40, 50, {255, 128, 128, 255}}}},
      {"nested clips intersect; a layer left open is closed at the end",
       [](Scene& s) {
         // Only x 40..60 lies in both clips. Neither layer is popped, so the blue reaches the
         // pixmap only if the render closes both of them.
         s.push_layer({}, 1.f, {}, rect(0, 0, 60, 100));
         s.push_layer({}, 1.f, {}, rect(40, 0, 100, 100));
         s.fill(FillRule::NonZero, {}, kBlue, std::nullopt, rect(0, 0, 100, 100));
       },
       {{"both", 50, 50, {0, 0, 255, 255}},
        {"first only", 20, 50, {255, 255, 255, 255}},
        {"second only", 80, 50, {255, 255, 255, 255}}}},
      {"an unusable clip (NaN) shows nothing of the layer",
       [](Scene& s) {
         // The layer must still be pushed, so that its pop pairs with it and the later red fill
         // lands outside it. Dropping just the push would let the blue through.
         s.push_layer({}, 0.5f, {}, rect(0, 0, NAN, 100));
         s.fill(FillRule::NonZero, {}, kBlue, std::nullopt, rect(0, 0, 100, 100));
         s.pop_layer();
         s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 10, 10));
       },
       {{"layer content hidden", 50, 50, {255, 255, 255, 255}},
        {"drawing after it", 5, 5, {255, 0, 0, 255}}}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.draw(s);
    expect_probes(render(s, 100, 100, c.base), c.probes);
  }
}

TEST(Raster, SkipsWhatCannotBeDrawnAndRefusesHugeSizes) {
  Scene s;
  s.fill(FillRule::NonZero, Affine::scale(0), kRed, std::nullopt, rect(0, 0, 10, 10));  // singular
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, INFINITY, 10));  // not finite
  Stroke zero;
  zero.width = 0;
  s.stroke(zero, {}, kRed, std::nullopt, rect(0, 0, 10, 10));
  // A gradient without stops has no colour to paint with.
  s.fill(FillRule::NonZero, {}, Gradient{LinearGradient{{0, 0}, {1, 0}}}, std::nullopt,
         rect(0, 0, 10, 10));
  // A 4×4 RGBA image needs 64 bytes and gets 3, so it has to be skipped without reading past the
  // end of the blob.
  s.draw_image(
      {Blob(std::vector<std::uint8_t>(3)), ImageFormat::Rgba8, ImageAlphaType::Alpha, 4, 4}, {});
  // Comes last to show that the entries skipped before it do not stop the rest of the scene.
  s.fill(FillRule::NonZero, {}, kBlue, std::nullopt, rect(0, 0, 2, 2));
  expect_probes(render(s, 10, 10), {{"nothing but the last fill", 5, 5, {255, 255, 255, 255}},
                                    {"the last fill", 1, 1, {0, 0, 255, 255}}});

  Rasterizer r;
  // One past the limit gives an error, not a cropped picture. The message is compared in full, so
  // a change to its wording has to be made here and in the native test too.
  const auto big = r.render(s, kMaxRasterSide + 1, 10, kWhite);
  ASSERT_FALSE(big);
  EXPECT_EQ(to_string(big.error()),
            "vistral-raster: tamaño no admitido 32768×10 (máximo 32767 por lado)");
  // A zero side counts as success with no pixels, unlike a side that is too large; the same
  // rasterizer still works after refusing.
  const auto empty = r.render(s, 0, 10, kWhite);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->data.empty());
}

// A window's frame and its smaller over-layer take turns on one rasterizer: each render starts
// from the base colour, whatever the other size left behind.
TEST(Raster, RendersOfTwoSizesTakingTurnsEachStartClean) {
  // The larger scene paints red over the area around the smaller one's blue square, so pixels left
  // over from the other canvas would show at once.
  Scene big;
  big.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 30, 20));
  Scene small;
  small.fill(FillRule::NonZero, {}, kBlue, std::nullopt, rect(5, 5, 10, 10));
  Rasterizer kept;
  // The first turn draws both sizes for the first time and the second finds them kept. The third
  // comes after the extra 7×7 render, so it also covers a canvas that has to be made again.
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    for (const auto& [scene, w, h] : {std::tuple{&big, 40u, 30u}, std::tuple{&small, 20u, 10u}}) {
      const auto p = kept.render(*scene, w, h, kWhite);
      ASSERT_TRUE(p);
      EXPECT_EQ(p->data, render(*scene, w, h).data);
    }
    // A third size in between drops one of the two kept canvases.
    if (turn == 1) {
      ASSERT_TRUE(kept.render(big, 7, 7, kWhite));
    }
  }
}

// Drawn in place, the pixels are cairo's own words (bytes B, G, R, A) at the caller's row
// pitch: the same pixels as a pixmap's R, G, B, A, and the bytes between rows untouched.
TEST(Raster, NativeWordsInPlaceAreThePixmapsPixelsInTheirOwnOrder) {
  // The scene mixes a half-transparent fill, soft stroke edges and an image with straight alpha,
  // so that premultiplied and partly covered pixels are compared as well as solid ones.
  Scene s;
  s.fill(FillRule::NonZero, {}, Color{0.2f, 0.6f, 1.f, 0.5f}, std::nullopt, rect(2, 1, 9, 6));
  s.stroke(Stroke{}, Affine::translate(0.5, 0.5), kRed, std::nullopt, rect(1, 1, 6, 4));
  s.draw_image({Blob({0, 255, 0, 255, 9, 8, 7, 100}), ImageFormat::Rgba8, ImageAlphaType::Alpha, 2,
                1},
               Affine::translate(8, 5) * Affine::scale(2));
  constexpr std::uint32_t kW = 13, kH = 7;
  for (const Color base : {kWhite, kClear}) {
    const Pixmap want = render(s, kW, kH, base);
    // Once with rows packed tightly, 52 bytes, and once with 12 spare bytes after each row.
    for (const std::uint32_t pitch : {kW * 4, kW * 4 + 12}) {
      SCOPED_TRACE(pitch);
      // The filler byte marks memory that was not written, which lets the padding check below
      // notice a row that runs too far.
      std::vector<std::byte> words(std::size_t{pitch} * kH, std::byte{0xee});
      Rasterizer r;
      ASSERT_TRUE(r.render_native(s, kW, kH, base, words, pitch));
      for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
          const auto p = want.pixel(x, y);
          const auto* w = reinterpret_cast<const std::uint8_t*>(words.data()) + y * pitch + x * 4;
          // Picks bytes 2, 1, 0, 3 to turn B, G, R, A into the pixmap's order. The match is exact,
          // with no tolerance, since both are the same drawing.
          ASSERT_EQ((std::array<std::uint8_t, 4>{w[2], w[1], w[0], w[3]}), p) << x << ", " << y;
        }
        for (std::uint32_t b = kW * 4; b < pitch; ++b)
          ASSERT_EQ(words[y * pitch + b], std::byte{0xee}) << "row " << y << " padding";
      }
    }
  }
}

TEST(Raster, NativeWordsRefuseADestinationTheyDoNotFit) {
  Scene s;
  s.fill(FillRule::NonZero, {}, kRed, std::nullopt, rect(0, 0, 4, 4));
  // A destination fits when the pitch is a multiple of 4, holds at least a row (4 pixels, 16
  // bytes) and the buffer has pitch × 3 + 16 bytes; the last row needs no padding. With pitch 20
  // that is 76, so 64 bytes are refused.
  struct Case {
    const char* what;
    std::size_t bytes;
    std::uint32_t pitch;
    bool fits;
  };
  // The last two rows have enough bytes by that sum, 52 of 64 and 70 of 72, so only the check on
  // the pitch itself can refuse them.
  const Case cases[] = {
      {"exactly four rows of 16 bytes", 64, 16, true},
      {"rows 20 apart in 64 bytes", 64, 20, false},
      {"the last row without its padding", 20 * 3 + 16, 20, true},
      {"one byte short", 63, 16, false},
      {"a pitch below a row", 64, 12, false},
      {"a pitch that is not whole words", 72, 18, false},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> words(c.bytes);
    Rasterizer r;
    const auto done = r.render_native(s, 4, 4, kWhite, words, c.pitch);
    EXPECT_EQ(done.has_value(), c.fits) << c.what;
  }
  Rasterizer r;
  std::vector<std::byte> none;
  EXPECT_TRUE(r.render_native(s, 0, 4, kWhite, none, 0)) << "an empty size draws nothing";
  // The empty buffer and zero pitch would not fit either; the message expected here shows that the
  // size limit is reported ahead of them.
  const auto big = r.render_native(s, kMaxRasterSide + 1, 1, kWhite, none, 0);
  ASSERT_FALSE(big);
  EXPECT_EQ(to_string(big.error()),
            "vistral-raster: tamaño no admitido 32768×1 (máximo 32767 por lado)");
}

TEST(Raster, ImagesAreRememberedByIdentityUntilMarkedChanged) {
  // Every scene uses identity 77 and differs only in its red byte, so the pixel drawn tells
  // whether the remembered image or the new one was used.
  auto scene_of = [](std::uint8_t red) {
    Scene s;
    s.draw_image(
        {Blob::with_id({red, 0, 0, 255}, 77), ImageFormat::Rgba8, ImageAlphaType::Alpha, 1, 1},
        Affine::scale(4));
    return s;
  };
  Rasterizer r;
  EXPECT_EQ(r.render(scene_of(255), 4, 4, kWhite)->pixel(1, 1)[0], 255);
  EXPECT_EQ(r.cached_images(), 1u);
  // New pixels under the same identity: the remembered ones are drawn...
  EXPECT_EQ(r.render(scene_of(10), 4, 4, kWhite)->pixel(1, 1)[0], 255);
  // ...until the identity is marked as changed.
  r.mark_changed(77);
  // Marking only makes the next render read the pixels again. The count checked below stays at 1
  // because the new image takes the old one's place under the same identity.
  EXPECT_EQ(r.render(scene_of(10), 4, 4, kWhite)->pixel(1, 1)[0], 10);
  r.mark_changed(12345);  // unknown identities are ignored
  EXPECT_EQ(r.cached_images(), 1u);
}

TEST(Raster, IconLikeStrokesFromSvgDataWriteAPngToLookAt) {
  Scene s;
  s.fill(FillRule::NonZero, {}, Color{0.1f, 0.1f, 0.12f, 1}, std::nullopt,
         RoundedRect::make({4, 4, 156, 60}, 10).to_path());
  Stroke st;
  st.width = 2;
  const char* drawings[] = {
      "M 6 3 L 14 3 L 19 8 L 19 21 L 6 21 Z M 14 3 L 14 8 L 19 8",
      "M 12 20.5 C 3 14.5, 2 10.5, 3.5 7.5 C 5.5 3.5, 10.5 4, 12 8 C 13.5 4, 18.5 3.5, 20.5 7.5 C "
      "22 10.5, 21 "
      "14.5, 12 20.5 Z",
      "M 2 12 Q 12 2.5, 22 12 Q 12 21.5, 2 12 Z M 15.2 12 A 3.2 3.2 0 1 1 15.2 11.99",
  };
  // The drawings reach about 22 units, 44 pixels once scaled, so steps of 50 keep them apart
  // inside the panel.
  double x = 10;
  for (const char* d : drawings) {
    const auto path = parse_svg_path(d);
    ASSERT_TRUE(path);
    s.stroke(st, Affine::translate(x, 8) * Affine::scale(2), Color{0.9f, 0.9f, 0.95f, 1},
             std::nullopt, *path);
    x += 50;
  }
  const Pixmap p = render(s, 160, 64, kClear);
  // The file icon's left line is centred on x = 22 and covers 20..24, while its y range, 14 to 50,
  // includes row 30. The panel probe at x = 8 lies between the panel's edge at 4 and that line.
  // The corner is fully transparent because the base is clear and the panel's radius of 10 cuts it
  // off.
  expect_probes(p,
                {{"corner outside the rounded panel", 4, 4, {0, 0, 0, 0}},
                 {"panel", 8, 30, {26, 26, 31, 255}},
                 {"file icon's left edge (x 6 × 2 + 10)", 22, 30, {230, 230, 242, 255}}},
                3);
  keep_png("icons", p);
}

}  // namespace
