// Measuring with the real text engine (the embedded fonts, Inter at 13 px): columns from x land
// on the nearest character boundary, and trailing spaces count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plat/unicode/text.hpp"
#include "support/text_engine.hpp"
#include "text_input/text_input.hpp"

namespace text_input::test {
namespace {

// The engine is declared before the slot, so it is built first and outlives the slot whose
// function measures with it. That function captures this, so the object must stay where it was
// built.
struct RealEngine {
  vistral_text::TypesetterProsa engine = vistral_test::engine();
  MedidorEnAlcance slot{
      [this](std::string_view s, const Metricas& m) { return medir_con(engine, s, m); }};
};

TEST(RealEngine, EveryColumnFromXIsTheNearestBoundary) {
  RealEngine real;
  const std::string text = "Canción rápida: ñandú y pingüino, ¿qué tal?";
  const Metricas m;
  const std::uint64_t n = plat::unicode::to_utf32(text).size();
  std::vector<float> w(n + 1);
  for (std::uint64_t k = 0; k <= n; ++k)
    w[k] = prefix_width_m(text, k, m);
  // The sentence holds inner spaces, so a prefix ending in a dropped space would equal the one
  // before it and fail here.
  for (std::uint64_t k = 1; k <= n; ++k)
    ASSERT_GT(w[k], w[k - 1]) << "prefix widths grow with every character: " << k;
  // Quarter-pixel steps, from left of the text to beyond its end.
  for (float x = -5.f; x < w[n] + 20.f; x += 0.25f) {
    const std::uint64_t col = col_from_x_pad_m(text, x + 11.f, 11.f, m);
    const float a = std::max(x, 0.f);
    // Less-or-equal lets either neighbour win at an exact midpoint.
    for (std::uint64_t k = 0; k <= n; ++k)
      ASSERT_LE(std::abs(a - w[col]), std::abs(a - w[k]))
          << "x " << x << " gave column " << col << " but " << k << " lies nearer";
  }
}

TEST(RealEngine, ATrailingSpaceWidensThePrefix) {
  RealEngine real;
  // The extra pixel keeps a rounding difference from passing as a space.
  EXPECT_GT(prefix_width("ab ", 3), prefix_width("ab ", 2) + 1.f);
  EXPECT_EQ(medir_crudo("ab ", Metricas{}), medir_crudo("ab", Metricas{}))
      << "the engine itself leaves the space out";
  EXPECT_EQ(ancho_con_ts(real.engine, "ab"), medir_crudo("ab", Metricas{}));
}

}  // namespace
}  // namespace text_input::test
