// The copier that draws a whole texture onto a target of another format with nearest sampling
// and no blending (what a window surface uses to put a finished frame on screen).
#pragma once

#include "plat/gpu/device.hpp"

namespace plat::gpu {

class TextureBlitter {
 public:
  // For targets of `format`.
  static TextureBlitter make(const Device& device, TextureFormat format);

  // Records a pass that covers all of `target` with all of `source`, stretched if their sizes
  // differ. The source needs texture binding, the target render attachment and the format.
  void copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
            const TextureView& target) const;

 private:
  TextureBlitter() = default;
  RenderPipeline pipeline_;
  BindGroupLayout layout_;
  Sampler sampler_;
};

}  // namespace plat::gpu
