// Four 32-bit floats as one vector (GCC and clang vector extension), for programs and stores that
// work on the four channels of a texel at once. Every operation is per channel, in IEEE single
// precision, exactly as four scalar operations in the same order would be.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plat/gpu/program.hpp"

namespace plat::gpu {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
using U8x4 = std::uint8_t __attribute__((vector_size(4)));

static_assert(sizeof(Rgba) == sizeof(F4));

inline F4 to_f4(const Rgba& c) {
  return std::bit_cast<F4>(c);
}

inline Rgba to_rgba(F4 v) {
  return std::bit_cast<Rgba>(v);
}

// Four 8-bit unorm channels as floats: byte / 255, the same division unorm8's table holds.
inline F4 unorm8x4(const std::uint8_t* p) {
  std::int32_t word;
  std::memcpy(&word, p, 4);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
  return F4(_mm_cvtepi32_ps(wide)) / 255.f;
#else
  U8x4 b;
  std::memcpy(&b, &word, 4);
  return __builtin_convertvector(__builtin_convertvector(b, I4), F4) / 255.f;
#endif
}

// Clamped to 0..1 per channel; NaN becomes 0.
inline F4 clamp01x4(F4 v) {
  const F4 zero{0.f, 0.f, 0.f, 0.f}, one{1.f, 1.f, 1.f, 1.f};
  v = v > zero ? v : zero;
  return v < one ? v : one;
}

// The unorm store of four channels scaled to `max`: clamp, scale, round to nearest.
inline I4 to_unorm4(F4 v, float max) {
  return __builtin_convertvector(clamp01x4(v) * max + 0.5f, I4);
}

// Four channels stored as 8-bit unorm bytes in the same order.
inline void store_unorm8x4(std::uint8_t* p, F4 v) {
  const I4 q = to_unorm4(v, 255.f);  // 0..255 each, so the saturating packs below are exact
#if defined(__SSE2__)
  const __m128i w = __m128i(q);
  const std::int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(w, w), w));
  std::memcpy(p, &word, 4);
#else
  const U8x4 b = __builtin_convertvector(q, U8x4);
  std::memcpy(p, &b, 4);
#endif
}

// nearest_index(start + step × (k + i), size) for i = 0..3, with the same float operations.
// For k + 3 below 2^24 (runs are far shorter), and size below 2^24.
inline I4 nearest_index4(float start, float step, std::uint32_t k, std::uint32_t size) {
  const F4 fk = F4{0.f, 1.f, 2.f, 3.f} + static_cast<float>(k);
  const auto fsize = static_cast<float>(size);
  const F4 s = (start + step * fk) * fsize;
  F4 c = s < fsize ? s : fsize - 1.f;
  c = s > 0.f ? c : 0.f;  // NaN too
  return __builtin_convertvector(c, I4);
}

}  // namespace plat::gpu
