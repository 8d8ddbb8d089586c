/*
 * Clips a float rectangle to whole pixels inside a texture, and builds a pass's pipeline once per
 * 8-bit target format, since a pipeline is tied to the format it writes.
 */
#include "vistral_hal/pases.hpp"

#include <cmath>

#include "plat/num.hpp"

namespace vistral_hal {

std::optional<Region> pass_region(const Rect& r, std::uint32_t width, std::uint32_t height) {
  // fmax/fmin drop a NaN operand, so a NaN edge lands on the texture's own.
  auto sat = [](float v) { return plat::num::saturating_cast<std::uint32_t>(v); };
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const std::uint32_t x0 = sat(std::fmax(r.x, 0.f)), y0 = sat(std::fmax(r.y, 0.f));
  // Right and bottom are clipped to the texture and then to zero, so a rectangle wholly outside
  // leaves no region. With x = -5, w = 20 and width 10, x0 is 0 and x1 is 10.
  const std::uint32_t x1 = sat(std::fmax(std::fmin(r.x + r.w, w), 0.f));
  const std::uint32_t y1 = sat(std::fmax(std::fmin(r.y + r.h, h), 0.f));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Region{x0, y0, x1 - x0, y1 - y0};
}

PassPipelines PassPipelines::make(const plat::gpu::Device& device,
                                  plat::gpu::RenderPipelineDescriptor descriptor) {
  PassPipelines p;
  descriptor.target.format = plat::gpu::TextureFormat::Rgba8Unorm;
  p.rgba = device.create_render_pipeline(descriptor);
  descriptor.target.format = plat::gpu::TextureFormat::Bgra8Unorm;
  p.bgra = device.create_render_pipeline(descriptor);
  return p;
}

}  // namespace vistral_hal
