/*
 * Checks the red and blue exchange against a byte-by-byte reference, both between buffers and in
 * place, and checks that it stops at the last whole texel of the shorter span.
 */
#include "plat/num/texels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The step 37 is odd, so 256 consecutive bytes all differ, and bytes 0 and 2 of a texel are 74
// apart modulo 256: a missed swap shows.
std::vector<std::byte> numbered(std::size_t n) {
  std::vector<std::byte> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<std::byte>(i * 37 + 11);
  return v;
}

// Counts around the four-texel stride, into another buffer and in place; each texel's bytes
// checked against its source.
TEST(Texels, SwapRedBlueExchangesBytesZeroAndTwoOfEveryTexel) {
  for (const std::size_t texels : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 31u, 1200u}) {
    const std::vector<std::byte> src = numbered(texels * 4);
    std::vector<std::byte> expected = src;
    for (std::size_t t = 0; t < texels; ++t)
      std::swap(expected[t * 4], expected[t * 4 + 2]);
    std::vector<std::byte> out(src.size(), std::byte{0xee});
    plat::num::swap_red_blue(src, out);
    EXPECT_EQ(out, expected) << texels << " texels";
    std::vector<std::byte> in_place = src;
    plat::num::swap_red_blue(in_place, in_place);
    EXPECT_EQ(in_place, expected) << texels << " texels in place";
  }
}

TEST(Texels, SwapRedBlueStopsAtTheShorterSpansWholeTexels) {
  // 24 source bytes against 23 output bytes: 23 / 4 gives 5 texels, so bytes 20 to 22 must keep
  // the 0xee fill.
  const std::vector<std::byte> src = numbered(4 * 6);
  std::vector<std::byte> out(4 * 5 + 3, std::byte{0xee});
  plat::num::swap_red_blue(src, out);
  for (std::size_t t = 0; t < 5; ++t) {
    EXPECT_EQ(out[t * 4], src[t * 4 + 2]);
    EXPECT_EQ(out[t * 4 + 1], src[t * 4 + 1]);
    EXPECT_EQ(out[t * 4 + 2], src[t * 4]);
    EXPECT_EQ(out[t * 4 + 3], src[t * 4 + 3]);
  }
  for (std::size_t i = 20; i < out.size(); ++i)
    EXPECT_EQ(out[i], std::byte{0xee}) << "a partial texel is left alone";
}

}  // namespace
