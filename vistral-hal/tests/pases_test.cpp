// The blur, colour-filter and overlay passes on small textures of the soft device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "plat/gpu/instance.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/color_filter.hpp"
#include "vistral_hal/overlay.hpp"

namespace vistral_hal_test {
namespace {

using namespace vistral_hal;
namespace gpu = plat::gpu;

using Pixel = std::array<std::uint8_t, 4>;

// The device and queue the pass tests draw with, plus helpers to fill a texture and run commands.
// A test that makes its own Soft starts with fresh counters, which is why some tests can compare
// them with absolute numbers.
struct Soft {
  Soft() {
    auto adapter = gpu::Instance::create({}).request_adapter({});
    // Asks for all the adapter's limits, so the device is not held to smaller defaults.
    auto pair = adapter->request_device({.label = "pases", .required_limits = adapter->limits()});
    device = pair->first;
    queue = pair->second;
  }

  // A w × h frame texture whose texel (x, y) is px(x, y) (R, G, B, A, stored in the format's
  // order).
  template <class F>
  gpu::Texture textura(std::uint32_t w, std::uint32_t h, F&& px,
                       gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) const {
    // The three usages match what happens to a frame: the passes sample it and draw into it, and
    // the upload below copies into it.
    auto t = device.create_texture({.label = "frame",
                                    .size = {w, h},
                                    .format = format,
                                    .usage = gpu::TextureUsage::TextureBinding |
                                             gpu::TextureUsage::RenderAttachment |
                                             gpu::TextureUsage::CopyDst});
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        Pixel p = px(x, y);
        // The callers always speak R, G, B, A. For Bgra8Unorm red and blue change places before
        // the upload, and en changes them back on reading.
        if (format == gpu::TextureFormat::Bgra8Unorm) std::swap(p[0], p[2]);
        bytes.insert(bytes.end(), p.begin(), p.end());
      }
    // The bytes were appended row by row without padding, so a row is exactly w × 4 bytes long.
    queue.write_texture({t}, std::as_bytes(std::span(bytes)), {0, w * 4, h}, {w, h});
    return t;
  }
  gpu::Texture uniforme(std::uint32_t w, std::uint32_t h, Pixel p) const {
    return textura(w, h, [&](auto, auto) { return p; });
  }

  // Records into a new encoder and submits it at once. The commands run only from the submit on,
  // so a texture has to be read back after this returns, not inside the callback.
  template <class Record>
  void ejecutar(Record&& record) const {
    auto encoder = device.create_command_encoder("test");
    record(encoder);
    queue.submit(encoder.finish());
  }

  gpu::Device device;
  gpu::Queue queue;
};

// Texel (x, y) as R, G, B, A.
Pixel en(const gpu::Texels& t, std::uint32_t x, std::uint32_t y) {
  // Rows are taken as tightly packed, four bytes a texel: in a texture 40 wide, texel (3, 2)
  // starts at byte (2 × 40 + 3) × 4 = 332.
  const auto* p =
      reinterpret_cast<const std::uint8_t*>(t.bytes.data()) + (y * t.size.width + x) * 4;
  if (t.format == gpu::TextureFormat::Bgra8Unorm) return {p[2], p[1], p[0], p[3]};
  return {p[0], p[1], p[2], p[3]};
}

// ---- Blur --------------------------------------------------------------------------------

TEST(Blur, AUniformTextureStaysExactlyUniform) {
  const Soft s;
  // Not const, because the compositor keeps a scratch texture from one blur to the next.
  auto blur = BlurCompositor::make(s.device);
  // Four different channels and an alpha below 255, so a mixed-up channel or a change in alpha
  // shows as well.
  const Pixel color{200, 37, 129, 180};
  const auto t = s.uniforme(40, 30, color);
  const auto view = t.create_view();
  struct Paso {
    Rect rect;
    float sigma;
  };
  // Whole, then an inner rectangle right after a blur of another region of the same size: its
  // vertical pass must not read rows the earlier blur left in the scratch.
  for (const Paso& p : {Paso{{0, 0, 40, 30}, 3.f}, Paso{{2, 3, 10, 8}, 2.f},
                        Paso{{25, 15, 10, 8}, 2.f}, Paso{{5.5f, 9.25f, 30, 12}, 20.f}}) {
    // The blurs build on one another in the same texture. It is never filled again, since each of
    // them must leave it uniform.
    s.ejecutar([&](auto& e) { blur.blur(s.device, s.queue, e, view, 40, 30, p.rect, p.sigma); });
    const auto texels = gpu::read_back(t);
    for (std::uint32_t y = 0; y < 30; ++y)
      for (std::uint32_t x = 0; x < 40; ++x)
        ASSERT_EQ(en(texels, x, y), color) << x << ", " << y << " after a blur at σ " << p.sigma;
  }
}

TEST(Blur, ToldASizeOtherThanItsTexturesItSamplesAsTheShaderWould) {
  // An 8 × 8 texture blurred as if it were 4 × 4: the taps are real linear samples between
  // texels, no longer texel centres, and the weights still sum to one: uniform stays uniform.
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  const Pixel color{12, 240, 99, 201};
  const auto t = s.uniforme(8, 8, color);
  // The rectangle covers the whole of the size the blur is told, 4 × 4, while the view behind it
  // has 8 × 8 texels.
  s.ejecutar([&](auto& e) {
    blur.blur(s.device, s.queue, e, t.create_view(), 4, 4, {0, 0, 4, 4}, 2.5f);
  });
  const auto texels = gpu::read_back(t);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      EXPECT_EQ(en(texels, x, y), color) << x << ", " << y;
  // One blur is two draws, a horizontal and a vertical pass. The device is new, so the count is
  // this blur's alone.
  EXPECT_EQ(s.device.counters().draws, 2u);
}

TEST(Blur, AWhiteColumnSpreadsAsFarAsTheRadius) {
  struct Caso {
    float sigma;
    // Three times σ as long as that stays within the cap of the kernel: σ 1 reaches 3 texels.
    int reach;  // texels on each side that get some white
  };
  // σ 20 asks for 60 texels; the kernel stops at 32.
  for (const Caso c : {Caso{1.f, 3}, Caso{20.f, 32}}) {
    const Soft s;
    auto blur = BlurCompositor::make(s.device);
    // The column stands in the middle of 101 texels, so even a reach of 32 ends inside the
    // texture, at 18 and 82. All rows are equal, which leaves the spread to the horizontal pass.
    const auto t = s.textura(101, 3, [](std::uint32_t x, std::uint32_t) {
      return x == 50 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255};
    });
    s.ejecutar([&](auto& e) {
      blur.blur(s.device, s.queue, e, t.create_view(), 101, 3, {0, 0, 101, 3}, c.sigma);
    });
    const auto texels = gpu::read_back(t);
    for (int x = 0; x < 101; ++x) {
      // Even the outermost tap must survive rounding to a byte: at σ 1 it gives about 0.0044 × 255
      // ≈ 1.1, stored as 1, and at σ 20 about 1.6.
      const bool lit = en(texels, static_cast<std::uint32_t>(x), 1)[0] > 0;
      // Comparing the two booleans checks both directions: white within the reach and none beyond
      // it.
      EXPECT_EQ(lit, std::abs(x - 50) <= c.reach) << "σ " << c.sigma << " at " << x;
      // Alpha is 255 everywhere, so weights that sum to one must leave it at 255.
      EXPECT_EQ(en(texels, static_cast<std::uint32_t>(x), 1)[3], 255);
    }
  }
}

TEST(Blur, TheWeightsAreTheNormalisedGaussian) {
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  // One row with a single red texel: the result along x is the kernel itself, times 255.
  const auto t = s.textura(9, 1, [](std::uint32_t x, std::uint32_t) {
    return x == 4 ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 255};
  });
  s.ejecutar([&](auto& e) {
    blur.blur(s.device, s.queue, e, t.create_view(), 9, 1, {0, 0, 9, 1}, 1.f);
  });
  // σ 1: weights e^(−i²/2) for |i| ≤ 3, summing to 2.5059; centre 1 / 2.5059 = 0.3991 → 102,
  // e^-0.5 → 62, e^-2 → 14, e^-4.5 → 1.
  const auto texels = gpu::read_back(t);
  // The ends are 0 because they lie four texels from the centre, beyond the radius of 3. Each byte
  // is rounded on its own, so they add up to 256 and not 255.
  const std::array<std::uint8_t, 9> expected{0, 1, 14, 62, 102, 62, 14, 1, 0};
  for (std::uint32_t x = 0; x < 9; ++x)
    EXPECT_EQ(en(texels, x, 0)[0], expected[x]) << x;
}

TEST(Blur, ATinySigmaLeavesTheTextureAsItWas) {
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  // The red value passes 255 and wraps in the cast, which puts steep steps between neighbours; a
  // weight leaking to the next texel would show there.
  auto pattern = [](std::uint32_t x, std::uint32_t y) {
    return Pixel{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * y),
                 static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(y * 20)};
  };
  const auto t = s.textura(12, 9, pattern);
  const auto before = gpu::read_back(t);
  // At σ 0.1 a texel's direct neighbour weighs e^(−50) against the centre, far less than half a
  // step of 255, so every byte must come back unchanged.
  s.ejecutar([&](auto& e) {
    blur.blur(s.device, s.queue, e, t.create_view(), 12, 9, {0, 0, 12, 9}, 0.1f);
  });
  EXPECT_EQ(gpu::read_back(t).bytes, before.bytes);
}

TEST(Blur, EmptyOrOutsideRecordsNothingAndPastTheEdgeIsCut) {
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  const auto t = s.textura(10, 10, [](std::uint32_t x, std::uint32_t y) {
    return (x + y) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255};
  });
  const auto before = gpu::read_back(t);
  // A call that must do nothing. w and h are the size the blur is told; the texture itself stays
  // 10 × 10.
  struct Vacio {
    const char* que;
    std::uint32_t w, h;
    Rect rect;
    float sigma;
  };
  // NaN needs a row of its own because every ordered comparison with it is false: a test for σ ≤ 0
  // alone would let it through.
  for (const Vacio& v : {Vacio{"sigma 0", 10, 10, {0, 0, 10, 10}, 0.f},
                         Vacio{"negative sigma", 10, 10, {0, 0, 10, 10}, -2.f},
                         Vacio{"NaN sigma", 10, 10, {0, 0, 10, 10}, NAN},
                         Vacio{"zero width", 0, 10, {0, 0, 10, 10}, 1.f},
                         Vacio{"zero height", 10, 0, {0, 0, 10, 10}, 1.f},
                         Vacio{"a rectangle of zero width", 10, 10, {3, 3, 0, 4}, 1.f},
                         Vacio{"left of the texture", 10, 10, {-8, 2, 5, 5}, 1.f},
                         Vacio{"above the texture", 10, 10, {2, -9, 5, 5}, 1.f}}) {
    const auto draws = s.device.counters().draws;
    s.ejecutar([&](auto& e) {
      blur.blur(s.device, s.queue, e, t.create_view(), v.w, v.h, v.rect, v.sigma);
    });
    EXPECT_EQ(s.device.counters().draws, draws) << v.que;
    // The one texture is the test's own, so an empty call must return before the scratch is made,
    // not merely before drawing.
    EXPECT_EQ(s.device.counters().textures_created, 1u) << v.que << ": no scratch";
  }
  EXPECT_EQ(gpu::read_back(t).bytes, before.bytes);

  // The left edge 6.7 and the top edge 5.2 are truncated to 6 and 5, and the far edges, past 50,
  // are cut at 10.
  s.ejecutar([&](auto& e) {
    blur.blur(s.device, s.queue, e, t.create_view(), 10, 10, {6.7f, 5.2f, 50, 50}, 1.f);
  });
  const auto after = gpu::read_back(t);
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 6 && y >= 5;  // edges truncated, cut at the texture
      // On a checkerboard a blurred texel always differs from its old value, since its neighbours
      // have the opposite colour. So "unchanged" has to mean "outside the rectangle".
      EXPECT_EQ(en(after, x, y) == en(before, x, y), !inside) << x << ", " << y;
    }
}

TEST(Blur, TheScratchIsMadeAgainOnlyWhenTheSizeChanges) {
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  const auto big = s.uniforme(8, 8, {1, 2, 3, 4});
  const auto small = s.uniforme(6, 6, {1, 2, 3, 4});
  // Read after both textures are made, so the differences below count only what the compositor
  // creates.
  const auto base = s.device.counters().textures_created;
  // Returns the running total of scratch textures since base, not the number made by this one
  // call.
  auto blur_en = [&](const gpu::Texture& t, Rect r) {
    s.ejecutar([&](auto& e) {
      blur.blur(s.device, s.queue, e, t.create_view(), t.size().width, t.size().height, r, 1.f);
    });
    return s.device.counters().textures_created - base;
  };
  EXPECT_EQ(blur_en(big, {0, 0, 8, 8}), 1u);
  EXPECT_EQ(blur_en(big, {1, 1, 3, 3}), 1u);
  // The last step shows that one scratch is kept, not one for each size: going back to 8 × 8 makes
  // a third. A different rectangle in a texture of the same size makes none.
  EXPECT_EQ(blur_en(small, {0, 0, 6, 6}), 2u);
  EXPECT_EQ(blur_en(small, {2, 0, 2, 6}), 2u);
  EXPECT_EQ(blur_en(big, {0, 0, 8, 8}), 3u);
}

// ---- Colour filter -----------------------------------------------------------------------

constexpr ColorMatrix kIdentity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

TEST(ColorFilter, MatricesOnTheStoredValues) {
  struct Caso {
    const char* que;
    ColorMatrix m;
    Pixel in, out;
  };
  // A matrix is four rows of five, for R, G, B and A out. Each row weighs R, G, B and A in and
  // then adds a bias in which 1 means 255. In the last case alpha is 0.5 × 255 = 127.5, stored as
  // 128. The identity row has colours above their alpha and must keep them, so nothing is divided
  // by alpha or limited to it.
  const Caso casos[] = {
      {"identity", kIdentity, {10, 128, 250, 77}, {10, 128, 250, 77}},
      {"red-blue swap",
       {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
       {255, 0, 0, 255},
       {0, 0, 255, 255}},
      {"bias 1 whitens every colour channel",
       {1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0},
       {10, 128, 250, 77},
       {255, 255, 255, 77}},
      {"below zero clamps",
       {-2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
       {200, 5, 5, 255},
       {0, 5, 5, 255}},
      {"alpha from red",
       {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0},
       {255, 9, 9, 255},
       {255, 9, 9, 128}},
  };
  for (const Caso& c : casos) {
    const Soft s;
    auto filter = ColorFilterCompositor::make(s.device);
    const auto t = s.uniforme(5, 4, c.in);
    s.ejecutar([&](auto& e) {
      filter.apply(s.device, s.queue, e, t.create_view(), 5, 4, {0, 0, 5, 4}, c.m);
    });
    const auto texels = gpu::read_back(t);
    // The first and the last texel are opposite corners of the rectangle, so a pass that stopped
    // short of either would be seen.
    EXPECT_EQ(en(texels, 0, 0), c.out) << c.que;
    EXPECT_EQ(en(texels, 4, 3), c.out) << c.que;
  }
}

TEST(ColorFilter, OutsideTheRectangleNothingIsWritten) {
  const Soft s;
  auto filter = ColorFilterCompositor::make(s.device);
  const Pixel gris{90, 90, 90, 255};
  const auto t = s.uniforme(9, 7, gris);
  // Zero weights with a bias of 1 turn each colour white whatever was there, and the last row
  // keeps alpha, so every texel written is easy to see.
  const ColorMatrix white{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  s.ejecutar([&](auto& e) {
    // The edges are 4.9 and 104.9 across, −3 and 3.2 down. Truncated and cut to the 9 × 7 texture
    // they give columns 4 to 8 and rows 0 to 2.
    filter.apply(s.device, s.queue, e, t.create_view(), 9, 7, {4.9f, -3, 100, 6.2f}, white);
  });
  const auto texels = gpu::read_back(t);
  for (std::uint32_t y = 0; y < 7; ++y)
    for (std::uint32_t x = 0; x < 9; ++x)
      EXPECT_EQ(en(texels, x, y), ((x >= 4 && y < 3) ? Pixel{255, 255, 255, 255} : gris))
          << x << ", " << y;
}

TEST(ColorFilter, ZeroSizesRecordNothing) {
  const Soft s;
  auto filter = ColorFilterCompositor::make(s.device);
  const auto t = s.uniforme(4, 4, {1, 2, 3, 4});
  // The draws are counted because the texels could prove nothing: the identity matrix would leave
  // them as they are even if a pass ran.
  const auto draws = s.device.counters().draws;
  s.ejecutar([&](auto& e) {
    // Each call has one zero: the width and the height of the told size, then the width and the
    // height of the rectangle.
    filter.apply(s.device, s.queue, e, t.create_view(), 0, 4, {0, 0, 4, 4}, kIdentity);
    filter.apply(s.device, s.queue, e, t.create_view(), 4, 0, {0, 0, 4, 4}, kIdentity);
    filter.apply(s.device, s.queue, e, t.create_view(), 4, 4, {1, 1, 0, 3}, kIdentity);
    filter.apply(s.device, s.queue, e, t.create_view(), 4, 4, {1, 1, 3, 0}, kIdentity);
  });
  EXPECT_EQ(s.device.counters().draws, draws);
  EXPECT_EQ(s.device.counters().textures_created, 1u);
}

// ---- Overlay -----------------------------------------------------------------------------

TEST(Overlay, HalfRedOverWhiteInEachBlend) {
  struct Caso {
    OverlayBlend blend;
    std::array<float, 4> expected;
  };
  // The source is red and alpha at one half. Premultiplied adds the red as it is: 0.5 + 1 × 0.5 =
  // 1. Straight first multiplies it by alpha: 0.5 × 0.5 + 0.5 = 0.75. Alpha ends at 1 in both, so
  // the straight blend must not multiply alpha by itself.
  for (const Caso& c : {Caso{OverlayBlend::Premultiplied, {1.f, 0.5f, 0.5f, 1.f}},
                        Caso{OverlayBlend::Straight, {0.75f, 0.5f, 0.5f, 1.f}}}) {
    const Soft s;
    const auto overlay = OverlayCompositor::make(
        s.device, plat::sys::Env::of({{"VISTRAL_OVERLAY_BLEND",
                                       c.blend == OverlayBlend::Straight ? "straight" : ""}}));
    ASSERT_EQ(overlay.blend(), c.blend);
    const auto target = s.uniforme(3, 2, {255, 255, 255, 255});
    const auto source = s.uniforme(3, 2, {128, 0, 0, 128});
    s.ejecutar([&](auto& e) {
      overlay.composite(s.device, s.queue, e, target.create_view(), source.create_view());
    });
    const auto texels = gpu::read_back(target);
    // One step of tolerance, because 128 / 255 is slightly more than one half.
    for (std::uint32_t ch = 0; ch < 4; ++ch)
      EXPECT_NEAR(en(texels, 1, 1)[ch], c.expected[ch] * 255.f, 1.0) << "channel " << ch;
  }
}

TEST(Overlay, ATransparentSourceLeavesTheTargetAsItWas) {
  for (const char* blend : {"premultiplied", "straight"}) {
    const Soft s;
    const auto overlay =
        OverlayCompositor::make(s.device, plat::sys::Env::of({{"VISTRAL_OVERLAY_BLEND", blend}}));
    const auto target = s.textura(6, 5, [](std::uint32_t x, std::uint32_t y) {
      return Pixel{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50), 7,
                   static_cast<std::uint8_t>(100 + x)};
    });
    const auto before = gpu::read_back(target);
    // A 2 × 2 source is stretched over the 6 × 5 target, so every texel is covered by the draw and
    // still has to keep its bytes, alpha included.
    const auto source = s.uniforme(2, 2, {0, 0, 0, 0});
    s.ejecutar([&](auto& e) {
      overlay.composite(s.device, s.queue, e, target.create_view(), source.create_view());
    });
    EXPECT_EQ(gpu::read_back(target).bytes, before.bytes) << blend;
  }
}

// Only the texels an over-layer paints change, so only they count as written: a renderer that
// keeps what lies under the layer then has that little to put back.
TEST(Overlay, OnlyThePaintedTexelsCountAsWritten) {
  struct Caso {
    const char* what;
    const char* blend;
    bool painted;
  };
  for (const Caso& c : {Caso{"a caret, premultiplied", "premultiplied", true},
                        Caso{"a caret, straight", "straight", true},
                        Caso{"nothing painted", "premultiplied", false}}) {
    SCOPED_TRACE(c.what);
    const Soft s;
    const auto overlay =
        OverlayCompositor::make(s.device, plat::sys::Env::of({{"VISTRAL_OVERLAY_BLEND", c.blend}}));
    const auto target = s.uniforme(16, 8, {20, 200, 90, 255});
    // Clear but for a 2 × 3 block at (5, 2), whose right column is half transparent.
    const auto source = s.textura(16, 8, [&](std::uint32_t x, std::uint32_t y) {
      const bool in_block = c.painted && x >= 5 && x < 7 && y >= 2 && y < 5;
      if (!in_block) return Pixel{0, 0, 0, 0};
      // The right column holds grey 64 at alpha 128. It still changes the target, so it has to
      // count as written like the opaque column.
      return x == 5 ? Pixel{255, 255, 255, 255} : Pixel{64, 64, 64, 128};
    });
    // Taken after the target has been filled, so the upload is left out and only the overlay's
    // writes are counted.
    const std::uint64_t mark = target.mark_writes();
    s.ejecutar([&](auto& e) {
      // The rectangle is the whole target on purpose: the box of written texels must come from
      // what the layer paints, not from the area drawn over.
      overlay.composite_rect(s.device, s.queue, e, target.create_view(), source.create_view(),
                             {0, 0, 16, 8}, 16, 8);
    });
    // The far corner is exclusive: columns 5 and 6 and rows 2 to 4 give {5, 2, 7, 5}. When nothing
    // is painted the box is the empty default.
    const gpu::TexelBox expected = c.painted ? gpu::TexelBox{5, 2, 7, 5} : gpu::TexelBox{};
    EXPECT_EQ(target.writes_since(mark), expected);
    const auto texels = gpu::read_back(target);
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 16; ++x) {
        const bool in_block = c.painted && x >= 5 && x < 7 && y >= 2 && y < 5;
        if (!in_block) {
          EXPECT_EQ(en(texels, x, y), (Pixel{20, 200, 90, 255})) << x << ", " << y;
        }
      }
    // Only the opaque column has a value common to both blends, white. The half-transparent one
    // comes out differently in each, so its exact colour is not compared.
    if (c.painted) {
      EXPECT_EQ(en(texels, 5, 3), (Pixel{255, 255, 255, 255}));
    }
  }
}

TEST(Overlay, TheBlendVariable) {
  struct Caso {
    std::optional<std::string> valor;
    OverlayBlend blend;
  };
  // Only the whole word "straight" selects that blend, in any case and with blanks around it, the
  // wide U+3000 included. Everything else, a longer word or broken UTF-8 too, falls back to
  // premultiplied without a line.
  const Caso casos[] = {
      {std::nullopt, OverlayBlend::Premultiplied},    {"straight", OverlayBlend::Straight},
      {"  Straight\t", OverlayBlend::Straight},       {"STRAIGHT", OverlayBlend::Straight},
      {"\u3000straight", OverlayBlend::Straight},     {"straightish", OverlayBlend::Premultiplied},
      {"premultiplied", OverlayBlend::Premultiplied}, {"", OverlayBlend::Premultiplied},
      {"straight\xff", OverlayBlend::Premultiplied}};
  for (const Caso& c : casos) {
    std::map<std::string, std::string, std::less<>> vars;
    if (c.valor) vars.emplace("VISTRAL_OVERLAY_BLEND", *c.valor);
    plat::sys::CapturedLines lines;
    EXPECT_EQ(overlay_blend(plat::sys::Env::of(vars)), c.blend) << c.valor.value_or("(unset)");
    EXPECT_TRUE(lines.texts().empty());
  }
}

TEST(Overlay, RectanglesInNormalisedCoordinates) {
  EXPECT_EQ(ndc_of_rect({0, 0, 8, 4}, 8, 4), (Ndc{-1, 1, 1, -1}));
  // The order is left, top, right, bottom, with y pointing up. Left is 2 × 2 / 8 − 1 = −0.5 and
  // right 2 × 6 / 8 − 1 = 0.5; top is 1 − 2 × 1 / 4 = 0.5 and bottom 1 − 2 × 3 / 4 = −0.5.
  EXPECT_EQ(ndc_of_rect({2, 1, 4, 2}, 8, 4), (Ndc{-0.5f, 0.5f, 0.5f, -0.5f}));
  EXPECT_EQ(ndc_of_rect({0, 0, 1, 1}, 0, 0), (Ndc{-1, 1, 1, -1}));  // a zero size divides by 1
}

TEST(Overlay, ARectOfTheWholeTargetEqualsComposite) {
  const Soft s;
  const auto overlay = OverlayCompositor::make(s.device, plat::sys::Env::of({}));
  auto source_px = [](std::uint32_t x, std::uint32_t y) {
    return Pixel{static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(90 * y), 30,
                 static_cast<std::uint8_t>(120 + 40 * x)};
  };
  // Each run starts from a fresh target, as blending twice onto the same one would differ. tw and
  // th are the size the overlay is told, not the texture's 7 × 5.
  auto run = [&](bool rect, std::uint32_t tw, std::uint32_t th) {
    const auto target = s.uniforme(7, 5, {20, 200, 90, 255});
    const auto source = s.textura(3, 2, source_px);
    s.ejecutar([&](auto& e) {
      if (rect) {
        // For a told size of 0 × 0 the rectangle becomes 1 × 1. As a zero size divides by 1, that
        // is again the whole target.
        overlay.composite_rect(
            s.device, s.queue, e, target.create_view(), source.create_view(),
            {0, 0, static_cast<float>(std::max(tw, 1u)), static_cast<float>(std::max(th, 1u))}, tw,
            th);
      } else {
        overlay.composite(s.device, s.queue, e, target.create_view(), source.create_view());
      }
    });
    return gpu::read_back(target).bytes;
  };
  // The 3 × 2 source is stretched to 7 × 5, so equal bytes also mean that both calls sample it at
  // the same places.
  const auto whole = run(false, 7, 5);
  EXPECT_EQ(run(true, 7, 5), whole);
  EXPECT_EQ(run(true, 0, 0), whole);
}

TEST(Overlay, ARectangleThenTheWholeTargetInOneEncoder) {
  const Soft s;
  const auto overlay = OverlayCompositor::make(s.device, plat::sys::Env::of({}));
  const auto target = s.uniforme(8, 6, {0, 0, 0, 255});
  const auto red = s.uniforme(1, 1, {255, 0, 0, 255});
  const auto half_blue = s.uniforme(2, 2, {0, 0, 128, 128});
  // Both draws are recorded before anything is submitted, so each must keep its own rectangle
  // until then. If the second replaced the first's, the red would not stay within its 3 × 2
  // texels.
  s.ejecutar([&](auto& e) {
    overlay.composite_rect(s.device, s.queue, e, target.create_view(), red.create_view(),
                           {2, 1, 3, 2}, 8, 6);
    overlay.composite(s.device, s.queue, e, target.create_view(), half_blue.create_view());
  });
  const auto texels = gpu::read_back(target);
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) {
      const bool in_rect = x >= 2 && x < 5 && y >= 1 && y < 3;
      // The half blue covers everything last: under it red falls to 255 × 127 / 255 = 127 and blue
      // is 128. Alpha stays 255, from 128 + 127.
      EXPECT_EQ(en(texels, x, y), (in_rect ? Pixel{127, 0, 128, 255} : Pixel{0, 0, 128, 255}))
          << x << ", " << y;
    }
}

TEST(Overlay, TheQuadsDiagonalIsBlendedOnce) {
  const Soft s;
  const auto overlay = OverlayCompositor::make(s.device, plat::sys::Env::of({}));
  const auto target = s.uniforme(16, 16, {255, 255, 255, 255});
  const auto source = s.uniforme(4, 4, {0, 0, 128, 128});
  s.ejecutar([&](auto& e) {
    // The edges fall between texel borders, so the quad's diagonal does not run along a simple
    // line of texel corners.
    overlay.composite_rect(s.device, s.queue, e, target.create_view(), source.create_view(),
                           {1.5f, 2.25f, 13, 11.5f}, 16, 16);
  });
  const auto texels = gpu::read_back(target);
  const Pixel once = en(texels, 8, 3);
  // Blended once, white keeps 127 in red and green. A texel on the diagonal drawn by both halves
  // would fall to about 63.
  EXPECT_EQ(once, (Pixel{127, 127, 255, 255}));
  // The range stays inside the rectangle, whose edges are at 1.5 and 14.5 across and 2.25 and
  // 13.75 down, so the coverage of border texels plays no part.
  for (std::uint32_t y = 3; y < 13; ++y)
    for (std::uint32_t x = 2; x < 14; ++x)
      EXPECT_EQ(en(texels, x, y), once) << x << ", " << y;
}

// ---- Both 8-bit orders ---------------------------------------------------------------------

// A frame's intermediate is Bgra8Unorm: every pass must give it the colours it gives an
// Rgba8Unorm texture (red and blue told apart by a matrix that mixes them unequally, a blend
// whose source is in the same order, and blurs of unequal channels).
TEST(BothOrders, EveryPassGivesTheSameColours) {
  const Soft s;
  auto blur = BlurCompositor::make(s.device);
  auto filter = ColorFilterCompositor::make(s.device);
  const auto overlay = OverlayCompositor::make(s.device, plat::sys::Env::of({}));
  const auto overlay_straight =
      OverlayCompositor::make(s.device, plat::sys::Env::of({{"VISTRAL_OVERLAY_BLEND", "straight"}}));
  // Red takes 0.7 of blue while blue takes 0.9 of red and 0.1 of green, so a pass that took the
  // channels in the wrong order would give other colours.
  const ColorMatrix mix{0.2f, 0, 0.7f, 0, 0.05f, 0, 1, 0, 0, 0, 0.9f, 0.1f, 0, 0, 0,
                        0.5f, 0,    0, 0.5f, 0};
  // Red wraps past 255 in the cast, and the channels follow different formulas, so no two of them
  // can stand in for each other across the frame.
  auto patron = [](std::uint32_t x, std::uint32_t y) {
    return Pixel{static_cast<std::uint8_t>(7 * x * x + 13 * y * y), static_cast<std::uint8_t>(90 + y),
                 static_cast<std::uint8_t>(250 - 9 * x), static_cast<std::uint8_t>(255 - 2 * y)};
  };
  // No colour exceeds its alpha, which makes this a valid premultiplied layer. Alpha runs through
  // 40, 90, 140 and 190 along the diagonals.
  auto capa = [](std::uint32_t x, std::uint32_t y) {
    const auto a = static_cast<std::uint8_t>(40 + 50 * ((x + y) % 4));
    return Pixel{static_cast<std::uint8_t>(a * (x % 2)), static_cast<std::uint8_t>(a / 3),
                 static_cast<std::uint8_t>(a - 7 * (y % 2)), a};
  };
  struct Caso {
    const char* que;
    std::function<void(gpu::CommandEncoder&, const gpu::TextureView&, const gpu::TextureView&)>
        pase;  // onto the 12 × 9 frame, with a 4 × 3 layer of the same format
  };
  const Caso casos[] = {
      {"blur",
       [&](auto& e, const auto& v, const auto&) {
         // The same compositor blurs the Rgba8Unorm frame and then the Bgra8Unorm one, both 12 ×
         // 9, so whatever it keeps from the first must not spoil the second.
         blur.blur(s.device, s.queue, e, v, 12, 9, {2, 1, 8, 6}, 1.5f);
       }},
      {"colour matrix",
       [&](auto& e, const auto& v, const auto&) {
         filter.apply(s.device, s.queue, e, v, 12, 9, {1, 2, 9, 5}, mix);
       }},
      {"overlay of the layer's own size",
       [&](auto& e, const auto& v, const auto& layer) {
         // The rectangle has the layer's own 4 × 3 size and whole coordinates, so each layer texel
         // falls on one frame texel; the next case stretches the layer over fractional edges.
         overlay.composite_rect(s.device, s.queue, e, v, layer, {3, 2, 4, 3}, 12, 9);
       }},
      {"overlay stretched, straight blend",
       [&](auto& e, const auto& v, const auto& layer) {
         overlay_straight.composite_rect(s.device, s.queue, e, v, layer, {0.5f, 1, 11, 7.5f}, 12,
                                         9);
       }},
  };
  for (const Caso& c : casos) {
    std::vector<Pixel> por_formato[2];
    const gpu::TextureFormat formatos[2] = {gpu::TextureFormat::Rgba8Unorm,
                                            gpu::TextureFormat::Bgra8Unorm};
    for (int i = 0; i < 2; ++i) {
      // The frame and the layer are made anew in each format, from the same colours, so no case
      // sees what an earlier pass drew.
      const auto frame = s.textura(12, 9, patron, formatos[i]);
      const auto layer = s.textura(4, 3, capa, formatos[i]);
      s.ejecutar([&](auto& e) { c.pase(e, frame.create_view(), layer.create_view()); });
      const auto texels = gpu::read_back(frame);
      for (std::uint32_t y = 0; y < 9; ++y)
        for (std::uint32_t x = 0; x < 12; ++x)
          por_formato[i].push_back(en(texels, x, y));
    }
    // Both lists hold R, G, B, A, since en undoes the storage order, and can be compared directly.
    EXPECT_EQ(por_formato[1], por_formato[0]) << c.que;
    // Two passes that draw nothing would agree as well. Index 3 × 12 + 4 is texel (4, 3), which
    // lies inside the rectangle of every case and so must have changed.
    EXPECT_NE(por_formato[0][3 * 12 + 4], patron(4, 3)) << c.que << " changed nothing";
  }
}

}  // namespace
}  // namespace vistral_hal_test
