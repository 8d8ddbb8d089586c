// Gaussian blur of one rectangle of a texture, in place: a horizontal pass into a scratch texture
// of the same size, then a vertical pass back. Recorded into the caller's encoder.
#pragma once

#include <optional>

#include "plat/gpu/device.hpp"
#include "vistral_hal/pases.hpp"

namespace vistral_hal {

// The uniform both passes read, as the shader declares it.
struct BlurParams {
  float direction[2];   // (1, 0) horizontal, (0, 1) vertical
  float pixel_size[2];  // (1 / width, 1 / height)
  float sigma;
  float radius;  // min(ceil(3 σ), 32)
  float pad[2];
};
static_assert(sizeof(BlurParams) == 32);

class BlurCompositor {
 public:
  static BlurCompositor make(const plat::gpu::Device& device);

  // Blurs what `view` (an 8-bit texture of width × height, sampled and rendered to) holds
  // inside `rect`. Nothing for an empty texture or rectangle, or sigma not above 0. The
  // horizontal pass also covers `radius` rows above and below, so the vertical pass reads only
  // what this call wrote.
  void blur(const plat::gpu::Device& device, const plat::gpu::Queue& queue,
            plat::gpu::CommandEncoder& encoder, const plat::gpu::TextureView& view,
            std::uint32_t width, std::uint32_t height, Rect rect, float sigma);

 private:
  BlurCompositor() = default;

  PassPipelines pipelines_;
  plat::gpu::Sampler sampler_;
  plat::gpu::BindGroupLayout layout_;
  std::optional<BlurScratch> scratch_;
  std::uint32_t scratch_width_ = 0;
  std::uint32_t scratch_height_ = 0;
};

// The scratch for a width × height texture of `format`: kept while both stay, made anew
// otherwise.
const BlurScratch& ensure_scratch(const plat::gpu::Device& device,
                                  std::optional<BlurScratch>& scratch, std::uint32_t& scratch_width,
                                  std::uint32_t& scratch_height, std::uint32_t width,
                                  std::uint32_t height, plat::gpu::TextureFormat format,
                                  const char* label);

}  // namespace vistral_hal
