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

// Is `f` one of the two 8-bit formats, whose texels the passes read as bytes?
inline bool ocho_bits(plat::gpu::TextureFormat f) {
  return f == plat::gpu::TextureFormat::Rgba8Unorm || f == plat::gpu::TextureFormat::Bgra8Unorm;
}

// Red and blue exchanged: RGBA channels from a BGRA texel's, and back.
inline plat::gpu::F4 rojo_por_azul(plat::gpu::F4 v) {
  return __builtin_shufflevector(v, v, 2, 1, 0, 3);
}

// The texel's channels as floats, R, G, B, A (8-bit textures converted four channels at a time).
inline plat::gpu::F4 texel_de(const plat::gpu::TexelSource& t, std::uint32_t x, std::uint32_t y) {
  if (!ocho_bits(t.format())) return plat::gpu::to_f4(t.load(x, y));
  const plat::gpu::F4 v =
      plat::gpu::unorm8x4(reinterpret_cast<const std::uint8_t*>(t.row(y)) + std::size_t{x} * 4);
  return t.format() == plat::gpu::TextureFormat::Bgra8Unorm ? rojo_por_azul(v) : v;
}

}  // namespace vistral_hal
