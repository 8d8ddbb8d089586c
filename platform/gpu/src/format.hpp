// Per-format texel loads and stores, inlined where runs of pixels are written.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plat/gpu/program.hpp"
#include "plat/gpu/types.hpp"

namespace plat::gpu::detail {

// Clamps to 0..1 (NaN to 0), scales and rounds to nearest: the unorm store.
inline std::uint32_t to_unorm(float v, float max) {
  // NaN fails the first comparison and takes the 0 branch, so the integer conversion below never
  // gets a NaN or a negative, either of which would be undefined.
  const float c = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
  // Adding a half before truncating does the rounding: 0.5 with max 255 gives 128. The result
  // never exceeds max, so store_as can shift and combine fields without masking them.
  return static_cast<std::uint32_t>(c * max + 0.5f);
}

inline float clamp01(float v) {
  return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

inline std::uint8_t to_u8(std::byte b) {
  return std::to_integer<std::uint8_t>(b);
}

// The format is settled at compile time, so p must hold a whole texel of F; the final branch reads
// 8 bytes for whatever the others don't name.
template <TextureFormat F>
Rgba load_as(const std::byte* p) {
  if constexpr (F == TextureFormat::R8Unorm) {
    return {unorm8(to_u8(p[0])), 0.f, 0.f, 1.f};
  } else if constexpr (F == TextureFormat::Rgba8Unorm) {
    return {unorm8(to_u8(p[0])), unorm8(to_u8(p[1])), unorm8(to_u8(p[2])), unorm8(to_u8(p[3]))};
  } else if constexpr (F == TextureFormat::Bgra8Unorm) {
    return {unorm8(to_u8(p[2])), unorm8(to_u8(p[1])), unorm8(to_u8(p[0])), unorm8(to_u8(p[3]))};
  } else if constexpr (F == TextureFormat::Rgb10a2Unorm) {
    std::uint32_t w = 0;
    // Copying avoids an aligned 32-bit read, since p is only a byte pointer.
    std::memcpy(&w, p, 4);
    // Red sits in the lowest ten bits and alpha in the top two, so a stored alpha of 2 reads as
    // 2/3.
    return {static_cast<float>(w & 0x3ffu) / 1023.f,
            static_cast<float>((w >> 10) & 0x3ffu) / 1023.f,
            static_cast<float>((w >> 20) & 0x3ffu) / 1023.f, static_cast<float>(w >> 30) / 3.f};
  } else {
    std::uint16_t h[4];
    std::memcpy(h, p, 8);
    auto f = [](std::uint16_t bits) { return static_cast<float>(std::bit_cast<_Float16>(bits)); };
    return {f(h[0]), f(h[1]), f(h[2]), f(h[3])};
  }
}

template <TextureFormat F>
void store_as(std::byte* p, const Rgba& v) {
  auto put = [p](std::size_t i, std::uint32_t b) { p[i] = static_cast<std::byte>(b); };
  if constexpr (F == TextureFormat::R8Unorm) {
    put(0, to_unorm(v.r, 255.f));
  } else if constexpr (F == TextureFormat::Rgba8Unorm) {
    put(0, to_unorm(v.r, 255.f));
    put(1, to_unorm(v.g, 255.f));
    put(2, to_unorm(v.b, 255.f));
    put(3, to_unorm(v.a, 255.f));
  } else if constexpr (F == TextureFormat::Bgra8Unorm) {
    put(0, to_unorm(v.b, 255.f));
    put(1, to_unorm(v.g, 255.f));
    put(2, to_unorm(v.r, 255.f));
    put(3, to_unorm(v.a, 255.f));
  } else if constexpr (F == TextureFormat::Rgb10a2Unorm) {
    // Alpha has just four levels: 0.5 becomes 2 and loads back as 2/3.
    const std::uint32_t w = to_unorm(v.r, 1023.f) | to_unorm(v.g, 1023.f) << 10 |
                            to_unorm(v.b, 1023.f) << 20 | to_unorm(v.a, 3.f) << 30;
    std::memcpy(p, &w, 4);
  } else {
    // Nothing is clamped here, so negatives and values above 1 survive the store.
    auto h = [](float f) { return std::bit_cast<std::uint16_t>(static_cast<_Float16>(f)); };
    const std::uint16_t bits[4] = {h(v.r), h(v.g), h(v.b), h(v.a)};
    std::memcpy(p, bits, 8);
  }
}

// Calls fn.template operator()<F>() with the format as a constant.
template <class Fn>
decltype(auto) with_format(TextureFormat format, Fn&& fn) {
  // The return type is deduced, so fn must return the same type for each format.
  switch (format) {
    case TextureFormat::R8Unorm:
      return fn.template operator()<TextureFormat::R8Unorm>();
    case TextureFormat::Rgba8Unorm:
      return fn.template operator()<TextureFormat::Rgba8Unorm>();
    case TextureFormat::Bgra8Unorm:
      return fn.template operator()<TextureFormat::Bgra8Unorm>();
    case TextureFormat::Rgb10a2Unorm:
      return fn.template operator()<TextureFormat::Rgb10a2Unorm>();
    // Leaving the switch gives the function a return on every path.
    case TextureFormat::Rgba16Float:
      break;
  }
  return fn.template operator()<TextureFormat::Rgba16Float>();
}

// write_blended clamps the source before blending when this holds.
constexpr bool is_unorm_format(TextureFormat format) {
  return format != TextureFormat::Rgba16Float;
}

}  // namespace plat::gpu::detail
