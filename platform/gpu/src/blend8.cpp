// With source byte s, destination byte d and source alpha byte a, the float blend stores
//   round(255 · (s/255 · f/255 + d/255 · (1 − a/255))) = round((s · f + d · (255 − a)) / 255)
// with f = 255 (premultiplied, and alpha in both blends) or a (straight colour), clamped to 255.
// The exact quotient is an integer plus k/255, never a half, and the float path's rounding errors
// stay far below 1/255, so both round the same way: integers give the float path's bytes.
#include "blend8.hpp"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gpu::detail {

namespace {

// round((s · f + d · inv) / 255) for each channel, clamped to 255.
void over8_scalar(std::byte* dst, const std::uint8_t* src, std::size_t n, Over8 how) {
  static constexpr int kRgba[4] = {0, 1, 2, 3}, kBgra[4] = {2, 1, 0, 3};
  const int* order = how.bgra ? kBgra : kRgba;
  for (std::size_t i = 0; i < n; ++i, src += 4, dst += 4) {
    const unsigned a = src[3], inv = 255 - a;
    for (int c = 0; c < 4; ++c) {
      const unsigned s = src[order[c]], d = std::to_integer<unsigned>(dst[c]);
      const unsigned f = how.straight && c != 3 ? a : 255;
      dst[c] = static_cast<std::byte>(std::min(255u, (s * f + d * inv + 127) / 255));
    }
  }
}

#if defined(__SSE2__)
// Two texels as eight 16-bit lanes.
__m128i over8_pair(__m128i s, __m128i d, Over8 how) {
  constexpr int kSwap = _MM_SHUFFLE(3, 0, 1, 2), kAlpha = _MM_SHUFFLE(3, 3, 3, 3);
  if (how.bgra) s = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, kSwap), kSwap);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, kAlpha), kAlpha);
  const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  __m128i f = _mm_set1_epi16(255);
  if (how.straight) {
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    f = _mm_or_si128(_mm_andnot_si128(alpha_lanes, a), _mm_and_si128(alpha_lanes, f));
  }
  // Each product is at most 255², so fits an unsigned lane; the sum saturates only where the
  // result clamps to 255 anyway (a premultiplied colour above its alpha).
  const __m128i sum = _mm_adds_epu16(_mm_mullo_epi16(s, f),
                                     _mm_add_epi16(_mm_mullo_epi16(d, inv), _mm_set1_epi16(127)));
  // ⌊v / 255⌋ = ⌊v · 0x8081 / 2^23⌋ for every 16-bit v.
  return _mm_srli_epi16(_mm_mulhi_epu16(sum, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
#endif

}  // namespace

void blend_over8(std::byte* dst, std::span<const std::uint8_t> src, Over8 how) {
  std::size_t n = src.size() / 4;
  const std::uint8_t* s = src.data();
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; n >= 4; n -= 4, s += 16, dst += 16) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i lo = over8_pair(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), how);
    const __m128i hi = over8_pair(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), how);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
  }
#endif
  over8_scalar(dst, s, n, how);
}

}  // namespace plat::gpu::detail
