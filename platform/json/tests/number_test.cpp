// Float text in both directions: shortest round-trip output and the double-then-float reading.
#include "plat/json/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using plat::json::format_f32;
using plat::json::format_f64;
using plat::json::literal_to_double;
using plat::json::narrow_to_f32;

TEST(FormatF32, ShortestDigitsInThePlainOrExponentLayout) {
  const float max = std::numeric_limits<float>::max();
  const float min_sub = std::numeric_limits<float>::denorm_min();
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {
      {120.f, "120.0"},
      {1500.f, "1500.0"},
      {0.25f, "0.25"},
      {0.1f, "0.1"},  // the float itself, not its double widening 0.10000000149011612
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {1e13f, "1e+13"},
      {1e12f, "1000000000000.0"},  // E = 12: still plain
      {123456789012.f, "123456790000.0"},
      {3e38f, "3e+38"},
      {max, "3.4028235e+38"},
      {-max, "-3.4028235e+38"},
      {min_sub, "1e-45"},
      {0.f, "0.0"},
      {-0.f, "-0.0"},
      {-2.5f, "-2.5"},
      {16777216.f, "16777216.0"},
      {0.3f, "0.3"},
      {1.f / 3.f, "0.33333334"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_f32(c.v), c.text) << c.text;
}

TEST(FormatF32, EveryOutputReadsBackToTheSameFloat) {
  // A spread of bit patterns, each through text → double → float.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 0x00012345u) {
    const float v = std::bit_cast<float>(bits);
    const std::string text = format_f32(v);
    const auto d = literal_to_double(text);
    ASSERT_TRUE(d) << text;
    ASSERT_EQ(narrow_to_f32(*d), v) << text;
  }
}

TEST(FormatF64, SameLayoutForDoubles) {
  EXPECT_EQ(format_f64(60.0), "60.0");
  EXPECT_EQ(format_f64(static_cast<double>(0.2f)), "0.20000000298023224");
  EXPECT_EQ(format_f64(0.5), "0.5");
  EXPECT_EQ(format_f64(1e300), "1e+300");
  EXPECT_EQ(format_f64(-1e-300), "-1e-300");
  EXPECT_EQ(format_f64(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
}

TEST(LiteralToDouble, NearestDoubleUnderflowToZeroAndOverflowRefused) {
  struct Case {
    const char* literal;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0", -0.0},
      {"6e1", 60.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"123e-10000000", 0.0},
      {"0.000000e999999", 0.0},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"0.4e006699999999999999999999", std::nullopt},
      {"123123e100000", std::nullopt},
      {"100000000000000000000", 1e20},
  };
  for (const Case& c : cases) {
    const auto got = literal_to_double(c.literal);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.literal;
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.literal;
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.want)) << c.literal;
    }
  }
}

TEST(NarrowToF32, NearestFloatUpToTheInfinityThreshold) {
  const float max = std::numeric_limits<float>::max();
  EXPECT_EQ(narrow_to_f32(*literal_to_double("3.4028235e+38")), max);  // just above FLT_MAX
  EXPECT_EQ(narrow_to_f32(*literal_to_double("-3.4028235e+38")), -max);
  EXPECT_EQ(narrow_to_f32(*literal_to_double("3.4028236e+38")), std::nullopt);
  EXPECT_EQ(narrow_to_f32(0x1.ffffffp+127), std::nullopt);  // the tie rounds to even: infinity
  EXPECT_EQ(narrow_to_f32(std::nextafter(0x1.ffffffp+127, 0.0)), max);
  EXPECT_EQ(narrow_to_f32(1e39), std::nullopt);
  // Double rounding as stated: just above the midpoint 1 + 2^-24, the literal's nearest double
  // is the midpoint itself, which ties to the even float 1.0; read directly as a float it would
  // have become the next float up.
  const char* above_tie = "1.00000005960464477539062500001";
  EXPECT_EQ(narrow_to_f32(*literal_to_double(above_tie)), 1.f);
  float direct = 0.f;
  std::from_chars(above_tie, above_tie + std::char_traits<char>::length(above_tie), direct);
  EXPECT_EQ(direct, std::nextafter(1.f, 2.f));
}

}  // namespace
