// The vertex stage the blur and the colour filter share: one triangle, (−1, −1), (3, −1),
// (−1, 3) by vertex index, that covers the whole target, with uv (0, 0) at its top-left corner
// and (1, 1) at its bottom-right.
#pragma once

#include "plat/gpu/program.hpp"

namespace vistral_hal {

inline plat::gpu::VertexOutput triangulo_completo(std::uint32_t index) {
  const float x = index == 1 ? 3.f : -1.f, y = index == 2 ? 3.f : -1.f;
  return {{x, y, 0.f, 1.f}, {(x + 1.f) * 0.5f, (1.f - y) * 0.5f, 0.f, 0.f}};
}

// The texel's channels as floats, straight from the table for 8-bit textures.
inline plat::gpu::Rgba texel_de(const plat::gpu::TexelSource& t, std::uint32_t x, std::uint32_t y) {
  if (t.format() != plat::gpu::TextureFormat::Rgba8Unorm) return t.load(x, y);
  const auto* p = reinterpret_cast<const std::uint8_t*>(t.row(y)) + static_cast<std::size_t>(x) * 4;
  return {plat::gpu::unorm8(p[0]), plat::gpu::unorm8(p[1]), plat::gpu::unorm8(p[2]),
          plat::gpu::unorm8(p[3])};
}

}  // namespace vistral_hal
