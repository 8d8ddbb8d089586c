/*
 * Packs transforms and path styles into compact fixed forms and says how many 32-bit words of data
 * follow each draw tag. A stroke style fits in two words because to_half squeezes its miter limit
 * into 16 bits; from_half turns such a value back into a float. Nothing here keeps state.
 */
#include "plat/vector/encoding.hpp"

#include <bit>
#include <cmath>

namespace plat::vector {

Transform Transform::from(const Affine& a) {
  return {{static_cast<float>(a.a), static_cast<float>(a.b), static_cast<float>(a.c),
           static_cast<float>(a.d), static_cast<float>(a.e), static_cast<float>(a.f)}};
}

Style Style::fill(FillRule rule) {
  return {rule == FillRule::EvenOdd ? 1u : 0u, 0};
}

// Bit 1 marks a stroke, then come two bits each for join, start cap and end cap, with the miter
// limit in the upper half. The default stroke (all Round, limit 4) gives 0x440000AA.
Style Style::stroke(const Stroke& s) {
  std::uint32_t flags = 2u;
  flags |= static_cast<std::uint32_t>(s.join) << 2;
  flags |= static_cast<std::uint32_t>(s.start_cap) << 4;
  flags |= static_cast<std::uint32_t>(s.end_cap) << 6;
  flags |= static_cast<std::uint32_t>(to_half(static_cast<float>(s.miter_limit))) << 16;
  return {flags, std::bit_cast<std::uint32_t>(static_cast<float>(s.width))};
}

bool draw_has_path(std::uint32_t tag) {
  return (tag >= draw_tag::Color && tag <= draw_tag::Image) || tag == draw_tag::BeginClip;
}

std::uint32_t draw_data_size(std::uint32_t tag, const std::uint32_t* data) {
  switch (tag) {
    case draw_tag::Color:
      return 4;
    case draw_tag::Linear:
      return 10;
    case draw_tag::Radial:
      return 12;
    case draw_tag::Sweep:
      return 10;
    case draw_tag::Image:
      return 8;
    case draw_tag::BeginClip:
      return 2;
    case draw_tag::EndClip:
      return 0;
    case draw_tag::BlurRect:
      return 16;
    case draw_tag::Glyphs: {
      // The second word is the brush's tag and the brush's own data starts at the third, so a run
      // with a Color brush takes 2 + 4 = 6 words.
      const std::uint32_t brush = data[1];
      if (brush == draw_tag::Glyphs) return 0;  // never nested
      const std::uint32_t inner = draw_data_size(brush, data + 2);
      return inner == 0 ? 0 : 2 + inner;
    }
    default:
      return 0;
  }
}

std::uint16_t to_half(float value) {
  // Round to nearest; the miter limit only needs a few significant digits.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  if (std::isnan(value)) return static_cast<std::uint16_t>(sign | 0x7e00u);
  const float mag = std::fabs(value);
  if (mag >= 65520.f) return static_cast<std::uint16_t>(sign | 0x7c00u);
  // Rounding up to 1024 here is fine: the bits then spell the smallest normal half.
  if (mag < 6.103515625e-05f) {  // subnormal half
    const auto m = static_cast<std::uint32_t>(std::lround(mag / 5.9604644775390625e-08f));
    return static_cast<std::uint16_t>(sign | m);
  }
  int exp = 0;
  const float frac = std::frexp(mag, &exp);  // mag = frac × 2^exp, frac in [0.5, 1)
  auto mant = static_cast<std::uint32_t>(std::lround((frac * 2.f - 1.f) * 1024.f));
  auto e = static_cast<std::uint32_t>(exp - 1 + 15);
  // Rounding can carry into the exponent: 1.9999 gives 1024, which becomes 0x4000, exactly 2.
  if (mant == 1024) {
    mant = 0;
    ++e;
  }
  return static_cast<std::uint16_t>(sign | (e << 10) | mant);
}

float from_half(std::uint16_t half) {
  const bool neg = (half & 0x8000u) != 0;
  const int e = (half >> 10) & 0x1f;
  const int m = half & 0x3ff;
  float v = 0.f;
  if (e == 0) {
    v = std::ldexp(static_cast<float>(m), -24);
  } else if (e == 31) {
    v = m == 0 ? INFINITY : NAN;
  } else {
    // The implicit leading bit is the 1024: 0x4400 has e = 17 and m = 0, so 1024 × 2^-8 = 4.
    v = std::ldexp(static_cast<float>(m + 1024), e - 25);
  }
  return neg ? -v : v;
}

}  // namespace plat::vector
