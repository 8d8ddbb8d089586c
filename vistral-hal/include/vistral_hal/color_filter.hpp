// A 4 × 5 colour matrix over one rectangle of a texture, in place: the matrix into a scratch
// texture, then an identity copy back. Works on the stored values as they are (no conversion
// between premultiplied and straight alpha). Recorded into the caller's encoder.
#pragma once

#include <array>
#include <optional>

#include "plat/gpu/device.hpp"
#include "vistral_hal/pases.hpp"

namespace vistral_hal {

// Row-major, one row per output channel (r, g, b, a): the weights of input r, g, b, a, then the
// bias, all on channel values in 0..1.
using ColorMatrix = std::array<float, 20>;

// The uniform the shader reads: the four weight rows, then the four biases.
struct ColorParams {
  float r[4];
  float g[4];
  float b[4];
  float a[4];
  float bias[4];
};
static_assert(sizeof(ColorParams) == 80);
ColorParams color_params(const ColorMatrix& matrix);

class ColorFilterCompositor {
 public:
  static ColorFilterCompositor make(const plat::gpu::Device& device);

  // Each output channel = dot(its row, texel) + its bias, clamped to 0..1, inside `rect` of the
  // width × height 8-bit texture behind `view`. Nothing for an empty texture or rectangle.
  void apply(const plat::gpu::Device& device, const plat::gpu::Queue& queue,
             plat::gpu::CommandEncoder& encoder, const plat::gpu::TextureView& view,
             std::uint32_t width, std::uint32_t height, Rect rect, const ColorMatrix& matrix);

 private:
  ColorFilterCompositor() = default;

  PassPipelines pipelines_;
  plat::gpu::Sampler sampler_;
  plat::gpu::BindGroupLayout layout_;
  std::optional<BlurScratch> scratch_;
  std::uint32_t scratch_width_ = 0;
  std::uint32_t scratch_height_ = 0;
};

}  // namespace vistral_hal
