/*
 * Uploads known images into small atlases and reads the textures back, to check clipping, skipped
 * rectangles, the smallest side and the abort on a short image. Each test builds its own Gpu,
 * which supplies the device, the queue and the layout and sampler AtlasTextura::make needs.
 */
#include "vistral_raster/gpu_atlas.hpp"

#include <gtest/gtest.h>

#include "plat/gpu/instance.hpp"

namespace {

using namespace vistral_raster::gpu_atlas;
namespace gpu = plat::gpu;

struct Gpu {
  Gpu() {
    auto adapter = gpu::Instance::create({}).request_adapter({});
    auto pair = adapter->request_device({.label = "atlas", .required_limits = adapter->limits()});
    device = pair->first;
    queue = pair->second;
    // The layout has the texture at binding 0 and the sampler at 1, the same slots
    // AtlasTextura::make fills.
    resources.layout = device.create_bind_group_layout(
        {"atlas-bgl",
         {{0, gpu::ShaderStage::Fragment, gpu::TextureBindingLayout{}},
          {1, gpu::ShaderStage::Fragment, gpu::SamplerBindingLayout{}}}});
    resources.sampler = device.create_sampler({.label = "atlas-sampler"});
  }
  gpu::Device device;
  gpu::Queue queue;
  Resources resources;
};

// Image texel (x, y) = 1 + x + 10 y, so every uploaded byte tells where it came from.
std::vector<std::uint8_t> imagen(std::uint32_t side) {
  // No texel is 0, so an uploaded byte cannot be mistaken for an untouched one; side 6 ends at 1 +
  // 5 + 50 = 56, well within a byte.
  std::vector<std::uint8_t> img;
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x)
      img.push_back(static_cast<std::uint8_t>(1 + x + 10 * y));
  return img;
}

std::uint8_t en(const gpu::Texels& t, std::uint32_t x, std::uint32_t y) {
  return std::to_integer<std::uint8_t>(t.bytes[y * t.size.width + x]);
}

TEST(AtlasTextura, ARectangleReachingPastTheEdgeUploadsItsInsidePart) {
  Gpu g;
  const auto atlas = AtlasTextura::make(g.device, g.resources, 6);
  EXPECT_EQ(atlas.texture().format(), gpu::TextureFormat::R8Unorm);
  EXPECT_EQ(atlas.texture().label(), "vistral-raster-gpu-atlas");
  // Width 5 from x 4 is cut to 2 and height 9 from y 3 to 3. The first texel inside, (4, 3), must
  // read 1 + 4 + 30 = 35.
  atlas.subir(g.queue, imagen(6), {4, 3, 5, 9});
  const auto t = gpu::read_back(atlas.texture());
  for (std::uint32_t y = 0; y < 6; ++y)
    for (std::uint32_t x = 0; x < 6; ++x)
      EXPECT_EQ(en(t, x, y), (x >= 4 && y >= 3) ? 1 + x + 10 * y : 0) << x << ", " << y;
}

TEST(AtlasTextura, ARectangleStartingOutsideOrEmptyUploadsNothing) {
  Gpu g;
  const auto atlas = AtlasTextura::make(g.device, g.resources, 4);
  // The first two start exactly at the side, one on each axis; the last two have no width or no
  // height.
  for (const Rect r : {Rect{4, 0, 2, 2}, Rect{0, 4, 2, 2}, Rect{1, 1, 0, 2}, Rect{1, 1, 2, 0}})
    atlas.subir(g.queue, imagen(4), r);
  for (std::byte b : gpu::read_back(atlas.texture()).bytes)
    EXPECT_EQ(b, std::byte{0});
}

TEST(AtlasTextura, SideZeroMakesOneTexel) {
  Gpu g;
  const auto atlas = AtlasTextura::make(g.device, g.resources, 0);
  EXPECT_EQ(atlas.side(), 1u);
  EXPECT_EQ(atlas.texture().size(), (gpu::Extent{1, 1}));
  // The 3 by 3 rectangle shrinks to one texel, so a single byte of image is enough.
  atlas.subir(g.queue, std::vector<std::uint8_t>{42}, {0, 0, 3, 3});
  EXPECT_EQ(en(gpu::read_back(atlas.texture()), 0, 0), 42);
}

TEST(AtlasTextureDeathTest, AnImageShorterThanTheRectangleStopsTheProgram) {
  Gpu g;
  const auto atlas = AtlasTextura::make(g.device, g.resources, 8);
  // The rectangle starts at y 1, so its rows begin at bytes 8, 16 and 24. Row 2 would need bytes
  // 24 to 27 of an image that ends after 24.
  const auto corta = std::vector<std::uint8_t>(8 * 3);  // three rows of eight
  EXPECT_DEATH(atlas.subir(g.queue, corta, {0, 1, 4, 4}),
               "no alcanza para la fila 2 del rectángulo");
}

}  // namespace
