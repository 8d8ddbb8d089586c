/*
 * Keeps a square single-channel texture on the GPU and copies rectangles of a CPU-side image into
 * it. AtlasTextura::make creates the texture, its view and the bind group that joins the view to
 * the caller's sampler; subir then clips a rectangle to the square, packs its rows and queues the
 * write. The source image is a full square of the same side, so a rectangle sits at the same
 * position in both.
 */
#include "vistral_raster/gpu_atlas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vistral_raster::gpu_atlas {

AtlasTextura AtlasTextura::make(const plat::gpu::Device& device, const Resources& resources,
                                std::uint32_t side) {
  using plat::gpu::TextureUsage;
  AtlasTextura a;
  a.side_ = side == 0 ? 1 : side;
  a.texture_ =
      device.create_texture({.label = "vistral-raster-gpu-atlas",
                             .size = {a.side_, a.side_},
                             .format = plat::gpu::TextureFormat::R8Unorm,
                             .usage = TextureUsage::CopyDst | TextureUsage::TextureBinding});
  a.view_ = a.texture_.create_view();
  a.bind_group_ = device.create_bind_group(
      {"vistral-raster-gpu-atlas-bg", resources.layout, {{0, a.view_}, {1, resources.sampler}}});
  return a;
}

void AtlasTextura::subir(const plat::gpu::Queue& queue, std::span<const std::uint8_t> image,
                         Rect rect) const {
  if (rect.width == 0 || rect.height == 0 || rect.x >= side_ || rect.y >= side_) return;
  // The check above leaves rect.x below side_, so the subtraction cannot wrap: x 4 and width 5 on
  // side 6 give 2.
  const std::uint32_t w = std::min(rect.width, side_ - rect.x);
  const std::uint32_t h = std::min(rect.height, side_ - rect.y);
  std::vector<std::uint8_t> tight(static_cast<std::size_t>(w) * h);
  for (std::uint32_t r = 0; r < h; ++r) {
    // Source rows lie side_ bytes apart: on side 8, x 0, y 1, row 2 starts at byte 24.
    const std::size_t from = rect.x + static_cast<std::size_t>(side_) * (rect.y + r);
    if (from + w > image.size()) {
      std::fputs(fmt::format("vistral-raster: la imagen del atlas ({} bytes) no alcanza para la "
                             "fila {} del rectángulo ({} bytes desde {})\n",
                             image.size(), r, w, from)
                     .c_str(),
                 stderr);
      std::abort();
    }
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), w,
                tight.begin() + static_cast<std::ptrdiff_t>(r) * w);
  }
  queue.write_texture({texture_, rect.x, rect.y}, std::as_bytes(std::span(tight)), {0, w, h},
                      {w, h});
}

}  // namespace vistral_raster::gpu_atlas
