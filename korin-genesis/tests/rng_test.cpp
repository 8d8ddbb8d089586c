/*
 * Pins the random generator to exact outputs and to an exact number of draws per call. Every
 * helper is compared with a twin of the same seed on which the expected arithmetic is done from
 * raw 64-bit draws. Equal states afterwards prove that both consumed the same amount, which
 * matters because one extra or missing draw changes everything generated after it.
 */
#include "korin_genesis/rng.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using korin_genesis::Rng;

// The published SplitMix64 generator, whose state starts at the seed itself.
std::uint64_t published_next(std::uint64_t& x) {
  // Setting the state directly bypasses make, which would already move on by one output.
  Rng r{x};
  const std::uint64_t out = r.next_u64();
  x = r.state;
  return out;
}

TEST(Rng, FollowsThePublishedSequenceOneOutputLater) {
  // SplitMix64 seeded with 1234567, as published with the generator (Rosetta Code lists the
  // same five outputs).
  const std::array<std::uint64_t, 5> published = {6457827717110365317u, 3203168211198807973u,
                                                  9817491932198370423u, 4593380528125082431u,
                                                  16408922859458223821u};
  std::uint64_t x = 1234567;
  for (std::uint64_t expected : published)
    EXPECT_EQ(published_next(x), expected);

  Rng r = Rng::make(1234567);
  // Starts at 1 because make has used up output 0.
  for (std::size_t i = 1; i < published.size(); ++i)
    EXPECT_EQ(r.next_u64(), published[i]) << "draw " << i;
}

TEST(Rng, FirstDrawIsTheSecondPublishedOutputForEverySeed) {
  // The all-ones seed makes the state wrap past 64 bits, which is well defined for unsigned
  // integers.
  for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{42},
                             std::uint64_t{0x9E3779B97F4A7C15}, ~std::uint64_t{0}}) {
    std::uint64_t x = seed;
    published_next(x);
    const std::uint64_t second = published_next(x);
    EXPECT_EQ(Rng::make(seed).next_u64(), second) << seed;
  }
}

TEST(Rng, FloatIsTheTop24BitsOfOneDraw) {
  Rng r = Rng::make(0);
  // The float is widened to double for the comparison, so the literal has to carry the exact
  // value.
  EXPECT_EQ(r.next_f32(), 0.4315279722213745f);

  Rng a = Rng::make(99), b = Rng::make(99);
  for (int i = 0; i < 1000; ++i) {
    const float f = a.next_f32();
    // Shifting by 40 leaves 24 bits, which a float holds exactly. The largest result is therefore
    // 16777215 / 16777216, and rounding can never give 1.
    EXPECT_EQ(f, static_cast<float>(b.next_u64() >> 40) / 16777216.f);
    EXPECT_GE(f, 0.f);
    EXPECT_LT(f, 1.f);
    EXPECT_EQ(f * 16777216.f, std::floor(f * 16777216.f));  // a multiple of 2^−24
  }
}

TEST(Rng, ChanceAlwaysDrawsAndClampsTheProbability) {
  struct Case {
    float p;
    bool always;  // expected result for every draw
  };
  // With f in [0, 1), p > f holds for every p from 1 up and for no p of 0 or less. NaN compares
  // false, so it never succeeds.
  const Case cases[] = {
      {0.f, false}, {-1.f, false}, {std::numeric_limits<float>::quiet_NaN(), false},
      {1.f, true},  {2.f, true},   {std::numeric_limits<float>::infinity(), true},
  };
  for (const Case& c : cases) {
    Rng r = Rng::make(5), twin = Rng::make(5);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(r.chance(c.p), c.always) << c.p;
      twin.next_u64();
      EXPECT_EQ(r, twin) << "one draw per call, p = " << c.p;
    }
  }
  // In between, the result is p > f for the drawn f.
  Rng r = Rng::make(8), twin = Rng::make(8);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(r.chance(0.3f), 0.3f > twin.next_f32());
}

TEST(Rng, JitterDrawsOnlyForPositiveAmounts) {
  // INT32_MIN has no positive counterpart in 32 bits, so it must be turned away before any
  // arithmetic on it.
  for (std::int32_t amount : {0, -3, INT32_MIN}) {
    Rng r = Rng::make(0);
    EXPECT_EQ(r.jitter(amount), 0);
    EXPECT_EQ(r, Rng::make(0)) << amount;
  }
  Rng r = Rng::make(0);
  // The draw is taken modulo 2 * 3 + 1 = 7 and lowered by 3, so these results come from remainders
  // 1, 2 and 4.
  EXPECT_EQ(r.jitter(3), -2);
  EXPECT_EQ(r.jitter(3), -1);
  EXPECT_EQ(r.jitter(3), 1);
}

TEST(Rng, JitterStaysInRangeForTheLargestAmount) {
  // 2·INT32_MAX + 1 does not fit 32 bits; the arithmetic must not wrap.
  Rng r = Rng::make(3), twin = Rng::make(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // Held in 64 bits, as is the expected value, so the subtraction below cannot overflow.
    const std::int64_t j = r.jitter(INT32_MAX);
    const std::int64_t expected =
        static_cast<std::int64_t>(twin.next_u64() % 4294967295u) - INT32_MAX;
    EXPECT_EQ(j, expected);
    negative |= j < 0;
    positive |= j > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Rng, PickTakesTheDrawModuloTheLength) {
  Rng r = Rng::make(11), twin = Rng::make(11);
  const std::vector<int> one = {7};
  EXPECT_EQ(r.pick(one), 7);
  twin.next_u64();
  EXPECT_EQ(r, twin) << "a one-element list still draws";

  const std::array<float, 5> table = {0.25f, 0.5f, 0.5f, 0.5f, 1.0f};
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(r.pick(table), table[twin.next_u64() % 5]);
}

}  // namespace
