/*
 * Checks the process-wide accent gradient and screen span, and the motion curves. Most tests
 * publish a setting and read it back through the getters, so each one sets the state it needs
 * first. The two tests of the unset state cannot do that and run in a child process instead. One
 * test races a reader against a writer thread to show that a stop is never torn.
 */
#include "vistral_theme/acento.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/floats.hpp"
#include "vistral_theme/curvas.hpp"

namespace vistral_theme {
namespace {

using korin_test::kInf;
using korin_test::kNaN;

const std::vector<Color> kFive = {
    {0.5f, 0.25f, 1.f, 1.f},    {1.2f, -0.3f, 0.f, 0.5f}, {0.f, 0.f, 0.f, 0.f},
    {0.998f, 0.002f, 0.f, 1.f}, {kNaN, 1.f, 0.1f, kInf},
};

// The settings are process-wide: this runs `check` in a fresh copy of the test process, where
// nothing has been published yet.
void in_a_fresh_process(bool (*check)()) {
  // This style runs the test binary again for the child instead of only forking, so settings
  // published by earlier tests are not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(AccentGradient, IsOffBeforeAnyPublication) {
  in_a_fresh_process([] {
    return !acento_gradiente_vigente() && !relleno_activo({0.f, 0.f, 0.f, 1.f});
  });
}

TEST(AccentGradient, ReadsBackEachChannelAsTheNearestByte) {
  publicar_acento_gradiente(kFive);
  const std::optional<AccentGradient> g = acento_gradiente_vigente();
  ASSERT_TRUE(g);
  // In 255ths, one row per stop of kFive. In the fourth row 0.998 * 255 = 254.5 falls just short
  // of the half and gives 254, while 0.002 * 255 = 0.51 gives 1.
  const float want[5][4] = {
      {128, 64, 255, 255},  // halves round up: 0.5 → 128, 0.25 → 64
      {255, 0, 0, 128},     // out of range saturates
      {0, 0, 0, 0},        {254, 1, 0, 255}, {0, 255, 26, 255},  // NaN reads as 0, infinity as 255
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ((*g)[i].r, want[i][0] / 255.f);
    EXPECT_FLOAT_EQ((*g)[i].g, want[i][1] / 255.f);
    EXPECT_FLOAT_EQ((*g)[i].b, want[i][2] / 255.f);
    EXPECT_FLOAT_EQ((*g)[i].a, want[i][3] / 255.f);
  }
}

TEST(AccentGradient, AnyOtherCountSwitchesItOff) {
  for (std::size_t n : {0u, 1u, 4u, 6u}) {
    // Publishing a valid gradient first proves that the wrong count clears it, not that it was off
    // already.
    publicar_acento_gradiente(kFive);
    ASSERT_TRUE(acento_gradiente_vigente());
    const std::vector<Color> stops(n, Color{1.f, 1.f, 1.f, 1.f});
    publicar_acento_gradiente(stops);
    EXPECT_FALSE(acento_gradiente_vigente()) << n;
    EXPECT_FALSE(relleno_activo({})) << n;
  }
}

// White over black gives (1 + 0) / 2 = 0.5 in each colour channel; averaging alpha too would give
// 0.625 instead of the base's 0.25.
TEST(AccentGradient, ActiveFillAveragesEachStopWithTheBaseAndTakesItsAlpha) {
  publicar_acento_gradiente(std::vector<Color>(5, Color{1.f, 1.f, 1.f, 1.f}));
  const std::optional<AccentGradient> fill = relleno_activo({0.f, 0.f, 0.f, 0.25f});
  ASSERT_TRUE(fill);
  for (const Color& c : *fill)
    EXPECT_EQ(c, (Color{0.5f, 0.5f, 0.5f, 0.25f}));
}

TEST(AccentGradient, ReadersRacingPublicationsSeeWholeStops) {
  const std::vector<Color> dark(5, Color{0.f, 0.f, 0.f, 1.f});
  const std::vector<Color> light(5, Color{1.f, 1.f, 1.f, 0.5f});
  publicar_acento_gradiente(light);
  // Alpha 0.5 is stored as 128 / 255, so the published value would not compare equal. The dark
  // stop holds only 0 and 1, which survive exactly.
  const Color light_read = (*acento_gradiente_vigente())[0];
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i)
      publicar_acento_gradiente(i % 2 == 0 ? dark : light);
    done = true;
  });
  // Stops of both gradients may mix, but each stop is one of them, never part of each.
  bool whole = true;
  // The body runs at least once, even if the writer has already finished.
  do {
    const std::optional<AccentGradient> g = acento_gradiente_vigente();
    // The gradient must also stay on throughout, as every publication has five stops.
    whole = whole && g;
    for (const Color& c : g.value_or(AccentGradient{}))
      whole = whole && (c == dark[0] || c == light_read);
  } while (!done);
  writer.join();
  EXPECT_TRUE(whole);
}

TEST(ScreenSpan, IsOffBeforeItIsSet) {
  in_a_fresh_process([] { return !puntas_en_superficie(); });
}

TEST(ScreenSpan, GivesTheSpanEndsInWindowCoordinatesWhileItsWidthIsPositive) {
  fijar_tramo_de_pantalla(ScreenSpan{100.f, 1920.f});
  // The ends are measured from the window's left edge: the span starts at 0 - 100 = -100 and ends
  // 1920 further on, at 1820.
  EXPECT_EQ(puntas_en_superficie(), (SpanEnds{{-100.0, 0.0}, {1820.0, 0.0}}));
  for (float width : {0.f, -5.f, kNaN}) {
    // A valid span goes in before each bad width, so a call that merely ignored the bad one would
    // fail here.
    fijar_tramo_de_pantalla(ScreenSpan{100.f, 1920.f});
    fijar_tramo_de_pantalla(ScreenSpan{100.f, width});
    EXPECT_FALSE(puntas_en_superficie()) << width;
  }
  fijar_tramo_de_pantalla(ScreenSpan{-30.f, 500.f});
  EXPECT_EQ(puntas_en_superficie(), (SpanEnds{{30.0, 0.0}, {530.0, 0.0}}));
  fijar_tramo_de_pantalla(std::nullopt);
  EXPECT_FALSE(puntas_en_superficie());
}

TEST(Curves, ClampBeforeTheyShapeAndPassNaNThrough) {
  struct Case {
    float (*curve)(float);
    float t;
    float want;
  };
  // The cubic gives 1 - (1 - t)^3, so 0.5 becomes 1 - 0.125 = 0.875.
  const Case cases[] = {
      {motion::ease_out_cubic, 0.f, 0.f}, {motion::ease_out_cubic, 0.5f, 0.875f},
      {motion::ease_out_cubic, 1.f, 1.f}, {motion::ease_out_cubic, -3.f, 0.f},
      {motion::ease_out_cubic, 7.f, 1.f}, {motion::ease_out_cubic, kInf, 1.f},
      {motion::linear, 0.25f, 0.25f},     {motion::linear, 2.f, 1.f},
      {motion::linear, -1.f, 0.f},        {motion::linear, -kInf, 0.f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.curve(c.t), c.want) << c.t;
  // NaN never equals itself, so these cases cannot go in the table.
  EXPECT_TRUE(std::isnan(motion::ease_out_cubic(kNaN)));
  EXPECT_TRUE(std::isnan(motion::linear(kNaN)));
}

}  // namespace
}  // namespace vistral_theme
