#include "plat/num/fixed.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/floats.hpp"

namespace {

using plat::num::Fixed;
using plat::num::fixed;

using korin_test::kInf;
using korin_test::kNaN;

TEST(Fixed, RowsAtTiesSignsAndEdges) {
  struct Case {
    float x;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0.5f, 0, "0"},             // exact tie, to even
      {1.5f, 0, "2"},             // exact tie, to even
      {2.5f, 0, "2"},             // exact tie, to even
      {0.125f, 2, "0.12"},        // exact tie, to even
      {0.375f, 2, "0.38"},        // exact tie, to even
      {0.145f, 2, "0.14"},        // 0.144999995… as a float
      {0.145f * 100.f, 0, "14"},  // f32 product is exactly 14.5, a tie
      {-0.3f * 100.f, 0, "-30"},  //
      {0.25f, 1, "0.2"},          //
      {-0.0f, 2, "-0.00"},        // negative zero keeps its sign
      {-0.001f, 2, "-0.00"},      // rounds to zero, stays negative
      {0.0f, 0, "0"},             //
      {16.f, 1, "16.0"},          //
      {-1.f, 0, "-1"},            // ASCII minus
      {3.f, -2, "3"},             // negative count counts as 0
      {1e10f, 0, "10000000000"},  // no exponent form
      {kNaN, 2, "nan"},           //
      {-kNaN, 2, "nan"},          // no sign on NaN
      {kInf, 1, "inf"},           //
      {-kInf, 0, "-inf"},         //
      {0.7505f, 2, "0.75"},       //
      {1.f / 3.f, 2, "0.33"},     //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.x, c.digits), c.text) << c.x << " with " << c.digits;
  }
}

TEST(Fixed, FormatStringsTakeThePrecisionFromThePlaceholder) {
  EXPECT_EQ(fmt::format("beat {:.0} · dur {:.2}", Fixed{0.5f}, Fixed{0.125f}), "beat 0 · dur 0.12");
  EXPECT_EQ(fmt::format("[{:.1}, {:.1})", Fixed{0.f}, Fixed{16.f}), "[0.0, 16.0)");
  EXPECT_EQ(fmt::format("{:.10}", Fixed{0.5f}), "0.5000000000");
}

}  // namespace
