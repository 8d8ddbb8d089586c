// Blending 8-bit outputs into 8-bit targets in integers, for the two "over" blends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat::gpu::detail {

struct Over8 {
  bool straight = false;  // colour weighed by the source alpha; else premultiplied
  bool bgra = false;      // the target stores B, G, R, A; the source is always R, G, B, A
};

// Blends the source texels (R, G, B, A bytes) over the target's texels at `dst`, giving the
// bytes the float blend and unorm store give for the same values.
void blend_over8(std::byte* dst, std::span<const std::uint8_t> src, Over8 how);

}  // namespace plat::gpu::detail
