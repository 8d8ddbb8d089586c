// A square single-channel texture into which rectangles of a same-sized CPU coverage image are
// uploaded, with the bind group a shader samples it through (binding 0 the texture, binding 1
// the caller's sampler).
#pragma once

#include <cstdint>
#include <span>

#include "plat/gpu/device.hpp"

namespace vistral_raster::gpu_atlas {

// What the caller renders with: a layout with a texture at binding 0 and a sampler at binding 1.
struct Resources {
  plat::gpu::BindGroupLayout layout;
  plat::gpu::Sampler sampler;
};

struct Rect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class AtlasTextura {
 public:
  // "vistral-raster-gpu-atlas": side × side R8Unorm texels (a side of 0 makes 1), copy
  // destination and texture binding; its bind group "vistral-raster-gpu-atlas-bg".
  static AtlasTextura make(const plat::gpu::Device& device, const Resources& resources,
                           std::uint32_t side);

  // Uploads `rect` of `image` (one byte per texel, rows of side bytes) to the same place, cut at
  // the atlas's edges; a rectangle that starts outside uploads nothing. An image too short for
  // the rectangle is a fault of the caller and stops the program.
  void subir(const plat::gpu::Queue& queue, std::span<const std::uint8_t> image, Rect rect) const;

  const plat::gpu::BindGroup& bind_group() const { return bind_group_; }
  const plat::gpu::Texture& texture() const { return texture_; }
  const plat::gpu::TextureView& view() const { return view_; }
  std::uint32_t side() const { return side_; }

 private:
  plat::gpu::BindGroup bind_group_;
  plat::gpu::Texture texture_;
  plat::gpu::TextureView view_;
  std::uint32_t side_ = 1;
};

}  // namespace vistral_raster::gpu_atlas
