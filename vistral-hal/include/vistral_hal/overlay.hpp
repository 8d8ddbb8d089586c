// Draws one texture over another with alpha blending: the whole source stretched (nearest) over
// a rectangle of the target. Recorded into the caller's encoder.
#pragma once

#include <array>

#include "plat/gpu/device.hpp"
#include "plat/sys/env.hpp"
#include "vistral_hal/pases.hpp"

namespace vistral_hal {

// The destination rectangle in normalized device coordinates: top-left (x0, y0), bottom-right
// (x1, y1); the whole target is (−1, 1, 1, −1).
using Ndc = std::array<float, 4>;

enum class OverlayBlend : std::uint8_t { Premultiplied, Straight };

// VISTRAL_OVERLAY_BLEND trimmed equal to "straight" in any letter case: straight; anything else,
// unset or not UTF-8: premultiplied (the textures hold premultiplied colour). Never a warning.
OverlayBlend overlay_blend(const plat::sys::Env& env);

class OverlayCompositor {
 public:
  // Reads VISTRAL_OVERLAY_BLEND now; the blend is fixed for the compositor's life.
  static OverlayCompositor make(const plat::gpu::Device& device,
                                const plat::sys::Env& env = plat::sys::Env::process());

  void composite_ndc(const plat::gpu::Device& device, const plat::gpu::Queue& queue,
                     plat::gpu::CommandEncoder& encoder, const plat::gpu::TextureView& target,
                     const plat::gpu::TextureView& source, const Ndc& dst) const;
  // Over the whole target.
  void composite(const plat::gpu::Device& device, const plat::gpu::Queue& queue,
                 plat::gpu::CommandEncoder& encoder, const plat::gpu::TextureView& target,
                 const plat::gpu::TextureView& source) const;
  // Into `rect` (target pixels) of a target_width × target_height target (0 counts as 1); a
  // rectangle leaving the target is clipped, the source still mapped onto all of it.
  void composite_rect(const plat::gpu::Device& device, const plat::gpu::Queue& queue,
                      plat::gpu::CommandEncoder& encoder, const plat::gpu::TextureView& target,
                      const plat::gpu::TextureView& source, Rect rect, std::uint32_t target_width,
                      std::uint32_t target_height) const;

  OverlayBlend blend() const { return blend_; }

 private:
  OverlayCompositor() = default;

  PassPipelines pipelines_;
  plat::gpu::Sampler sampler_;
  plat::gpu::BindGroupLayout layout_;
  OverlayBlend blend_ = OverlayBlend::Premultiplied;
};

// composite_rect's conversion: (2x/W − 1, 1 − 2y/H, 2(x + w)/W − 1, 1 − 2(y + h)/H).
Ndc ndc_of_rect(Rect rect, std::uint32_t target_width, std::uint32_t target_height);

}  // namespace vistral_hal
