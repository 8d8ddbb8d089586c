#include "plat/num/lag_sums.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../src/lag_sums_width.hpp"

namespace {

// Loud and quiet stretches, so that the order of the additions shows in the low bits.
std::vector<float> signal(std::size_t n, std::uint32_t seed) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 8) / 16777216.f - 0.5f;
    x[i] = (i / 37 % 3 == 0 ? 1000.f : 0.001f) * noise;
  }
  return x;
}

// The plain loops these functions must equal bit for bit.
std::vector<float> plain_lagged(const std::vector<float>& x, std::size_t first, std::size_t count,
                                bool differences) {
  std::vector<float> out(count);
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t lag = first + j;
    float sum = 0.f;
    for (std::size_t i = 0; i + lag < x.size(); ++i) {
      const float d = x[i] - x[i + lag];
      sum += differences ? d * d : x[i] * x[i + lag];
    }
    out[j] = sum;
  }
  return out;
}

using plat::num::detail::Width;

// The widths this processor can run: four always, eight with AVX2.
std::vector<Width> widths() {
  if (plat::num::detail::widest() == Width::Eight) return {Width::Four, Width::Eight};
  return {Width::Four};
}

TEST(LaggedSums, EqualThePlainLoopsBitForBit) {
  struct Case {
    std::size_t n, first, count;
  };
  const Case cases[] = {
      {2048, 36, 595},  // the YIN window at 44.1 kHz: full blocks, short blocks, single lanes
      {1370, 48, 637},  // a pitch-mark window at 48 kHz
      {100, 0, 100},    // lag 0 included
      {40, 10, 3},      // fewer lanes than one vector
      {40, 5, 60},      // lags at and past the length have no terms
      {33, 1, 32},      // the last lane of a full block has a single term
      {70, 1, 64},      // an eight-wide full block
      {0, 0, 4},        // no samples
  };
  for (const Case& c : cases) {
    const std::vector<float> x = signal(c.n, static_cast<std::uint32_t>(c.n + c.first));
    for (Width w : widths()) {
      std::vector<float> products(c.count, -1.f);
      std::vector<float> differences(c.count, -1.f);
      plat::num::detail::lagged_products(x, c.first, products, w);
      plat::num::detail::lagged_square_differences(x, c.first, differences, w);
      EXPECT_EQ(products, plain_lagged(x, c.first, c.count, false)) << c.n << " " << c.first;
      EXPECT_EQ(differences, plain_lagged(x, c.first, c.count, true)) << c.n << " " << c.first;
    }
    // The public entry takes the widest.
    std::vector<float> products(c.count);
    plat::num::lagged_products(x, c.first, products);
    EXPECT_EQ(products, plain_lagged(x, c.first, c.count, false));
  }
}

TEST(SlidingProducts, EqualThePlainLoopBitForBit) {
  for (const auto& [length, count] : {std::pair{190u, 95u}, {512u, 401u}, {7u, 2u}, {1u, 40u}}) {
    const std::vector<float> a = signal(length, 3);
    const std::vector<float> b = signal(count + length - 1, 5);
    std::vector<float> want(count);
    for (std::size_t j = 0; j < count; ++j)
      for (std::size_t i = 0; i < length; ++i)
        want[j] += a[i] * b[j + i];
    for (Width w : widths()) {
      std::vector<float> out(count);
      plat::num::detail::sliding_products(a, b, out, w);
      EXPECT_EQ(out, want) << length;
    }
  }
}

}  // namespace
