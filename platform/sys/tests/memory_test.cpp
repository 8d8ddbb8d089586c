#include "plat/sys/memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Small ones take no advice, large ones do; every one is plain zeros of the asked length.
TEST(ZeroedFloats, ZerosOfTheAskedLength) {
  for (std::size_t n : {0u, 1u, 1000u, 3u << 20}) {
    const std::vector<float> v = plat::sys::zeroed_floats(n);
    EXPECT_EQ(v.size(), n);
    EXPECT_TRUE(std::ranges::all_of(v, [](float x) { return x == 0.f; })) << n;
  }
}

// Populating keeps what a buffer holds, over whole pages and at unaligned ends alike.
TEST(Populate, KeepsTheContents) {
  std::vector<float> v(3u << 20);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<float>(i % 1000);
  const std::vector<float> before = v;
  plat::sys::populate(v.data() + 3, (v.size() - 7) * sizeof(float));
  plat::sys::populate(v.data(), 0);
  EXPECT_EQ(v, before);
}

}  // namespace
