// What the three full-target passes (blur, colour filter, overlay) share: the rectangle they are
// given, the scratch texture the first two keep, and the region a rectangle covers.
#pragma once

#include <cstdint>
#include <optional>

#include "plat/gpu/device.hpp"

namespace vistral_hal {

// Pixels of a texture as 32-bit floats, origin top-left, y downwards.
struct Rect {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;
};

// A pass's scratch texture and its view.
struct BlurScratch {
  plat::gpu::Texture texture;
  plat::gpu::TextureView view;
};

// A pass's pipeline for each 8-bit format it may draw into: Rgba8Unorm, and Bgra8Unorm, the
// format of a frame's intermediates (the rasterizer's own byte order).
struct PassPipelines {
  plat::gpu::RenderPipeline rgba;
  plat::gpu::RenderPipeline bgra;

  // Both from one descriptor, whose target format is replaced.
  static PassPipelines make(const plat::gpu::Device& device,
                            plat::gpu::RenderPipelineDescriptor descriptor);
  const plat::gpu::RenderPipeline& into(const plat::gpu::TextureView& target) const {
    return target.texture().format() == plat::gpu::TextureFormat::Bgra8Unorm ? bgra : rgba;
  }
};

// Whole pixels of a width × height texture that `rect` covers, as a scissor rectangle.
struct Region {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Region&) const = default;
};
// Edges truncated toward zero after clamping to the texture (NaN counts as 0); none when empty.
std::optional<Region> pass_region(const Rect& rect, std::uint32_t width, std::uint32_t height);

}  // namespace vistral_hal
