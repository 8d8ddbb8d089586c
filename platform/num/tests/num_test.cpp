/*
 * Checks the numeric helpers where a plain cast, remainder or comparison would go wrong: at type
 * bounds, at halves, with negative operands and with NaN or infinity. Tables of inputs and
 * expected results drive the signed cast, rounding and modulo tests, and a failing row prints its
 * input. Single expectations cover further target and argument types.
 */
#include "plat/num.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/floats.hpp"

namespace {

using plat::num::mod_floor;
using plat::num::saturating_cast;
using plat::num::saturating_round;

// Widened to double where a case needs one.
using korin_test::kInf;
using korin_test::kNaN;

TEST(SaturatingCast, SignedTargets) {
  struct Case {
    double in;
    // Expected values are held wider than either target, so the i32 and i8 results are compared by
    // value.
    std::int64_t i32;
    std::int64_t i8;
  };
  const Case cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {kNaN, 0, 0},
      {2.9, 2, 2},                           // truncates
      {-2.9, -2, -2},                        // toward zero
      {127.0, 127, 127},                     // top of i8 kept
      {128.0, 128, 127},                     // past it clamps
      {-129.5, -129, -128},                  // below it clamps
      {2147483647.0, 2147483647, 127},       // exact top of i32
      {2147483648.0, 2147483647, 127},       // 2^31 is out of range
      {-2147483648.0, -2147483648LL, -128},  // exact bottom of i32
      {-2147483649.0, -2147483648LL, -128},
      {kInf, 2147483647, 127},
      {-kInf, -2147483648LL, -128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saturating_cast<std::int32_t>(c.in), c.i32) << c.in;
    EXPECT_EQ(saturating_cast<std::int8_t>(c.in), c.i8) << c.in;
  }
}

TEST(SaturatingCast, UnsignedAndWideTargets) {
  // Anything above -1 truncates to 0, so -0.9 goes through the cast; -300 is caught by the lower
  // bound.
  EXPECT_EQ(saturating_cast<std::uint8_t>(-0.9), 0);
  EXPECT_EQ(saturating_cast<std::uint8_t>(-300.0), 0);
  EXPECT_EQ(saturating_cast<std::uint8_t>(255.9), 255);
  EXPECT_EQ(saturating_cast<std::uint8_t>(256.0), 255);
  EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_cast<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
  // A float argument converts exactly: 2^24 + 2 is a float.
  EXPECT_EQ(saturating_cast<std::int32_t>(16777218.0f), 16777218);
}

TEST(SaturatingRound, HalvesGoAwayFromZero) {
  struct Case {
    double in;
    int out;
  };
  // 2.5 tells this rounding from ties to even, which would give 2; 1.5 gives 2 under both.
  const Case cases[] = {{0.5, 1},   {1.5, 2},  {2.5, 3},  {-0.5, -1},
                        {-2.5, -3}, {2.49, 2}, {kNaN, 0}, {1e12, 2147483647}};
  for (const Case& c : cases)
    EXPECT_EQ(saturating_round<int>(c.in), c.out) << c.in;
  EXPECT_EQ(saturating_round<int>(2.5f), 3);
}

TEST(ModFloor, AlwaysInZeroToNMinusOne) {
  struct Case {
    std::int64_t a, n, out;
  };
  const Case cases[] = {
      {0, 12, 0},    {13, 12, 1},
      {-1, 12, 11},  {-12, 12, 0},
      {-13, 12, 11}, {std::numeric_limits<std::int64_t>::min(), 12, 4},  // −2^63 ≡ 4 (mod 12)
  };
  // For the 64-bit minimum, % leaves -8 and adding 12 gives 4.
  for (const Case& c : cases)
    EXPECT_EQ(mod_floor(c.a, c.n), c.out) << c.a;
  // The remainder is -1, and n is added only to a negative remainder, so the sum, max - 1, cannot
  // overflow.
  EXPECT_EQ(mod_floor(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
            std::numeric_limits<int>::max() - 1);
}

}  // namespace

namespace plat::num {
namespace {

TEST(SaturatingNarrow, ClampsToTheTargetsBounds) {
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{5}), 5u);
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{0xFFFFFFFF}), 0xFFFFFFFFu);
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{0x100000000}), 0xFFFFFFFFu);
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::int64_t{-1}), 0u);
  EXPECT_EQ(saturating_narrow<std::int8_t>(-200), -128);
  // A plain < would convert -128 to a huge unsigned value and report 200 as below it;
  // std::cmp_less compares the true values, so the upper bound is chosen.
  EXPECT_EQ(saturating_narrow<std::int8_t>(200u), 127);
}

}  // namespace
}  // namespace plat::num
