// The vertex stage the blur and the colour filter share: one triangle, (−1, −1), (3, −1),
// (−1, 3) by vertex index, that covers the whole target, with uv (0, 0) at its top-left corner
// and (1, 1) at its bottom-right.
#pragma once

#include "plat/gpu/f4.hpp"
#include "plat/gpu/program.hpp"

namespace vistral_hal {

inline plat::gpu::VertexOutput triangulo_completo(std::uint32_t index) {
  const float x = index == 1 ? 3.f : -1.f, y = index == 2 ? 3.f : -1.f;
  return {{x, y, 0.f, 1.f}, {(x + 1.f) * 0.5f, (1.f - y) * 0.5f, 0.f, 0.f}};
}

// The texel's channels as floats (8-bit textures converted four channels at a time).
inline plat::gpu::F4 texel_de(const plat::gpu::TexelSource& t, std::uint32_t x, std::uint32_t y) {
  if (t.format() != plat::gpu::TextureFormat::Rgba8Unorm) return plat::gpu::to_f4(t.load(x, y));
  return plat::gpu::unorm8x4(reinterpret_cast<const std::uint8_t*>(t.row(y)) + std::size_t{x} * 4);
}

}  // namespace vistral_hal
