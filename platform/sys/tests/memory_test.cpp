#include "plat/sys/memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Small ones take no advice, large ones do; every one is plain zeros of the asked length.
TEST(ZeroedFloats, ZerosOfTheAskedLength) {
  for (std::size_t n : {0u, 1u, 1000u, 3u << 20}) {
    const std::vector<float> v = plat::sys::zeroed_floats(n);
    EXPECT_EQ(v.size(), n);
    EXPECT_TRUE(std::ranges::all_of(v, [](float x) { return x == 0.f; })) << n;
  }
}

}  // namespace
