// Painters may ask for the accent gradient on every frame: reading it allocates nothing.
#include <gtest/gtest.h>

#include <vector>

#include "support/counting_new.hpp"
#include "vistral_theme/acento.hpp"

namespace vistral_theme {
namespace {

TEST(Allocations, ReadingTheGradientAndTheSpanAllocatesNothing) {
  publicar_acento_gradiente(std::vector<Color>(5, Color{0.2f, 0.4f, 0.6f, 1.f}));
  fijar_tramo_de_pantalla(ScreenSpan{10.f, 800.f});
  float sum = 0.f;
  const korin_test::Allocations a = korin_test::count_allocations([&sum] {
    sum += acento_gradiente_vigente()->at(2).g;
    sum += relleno_activo({0.f, 0.f, 0.f, 1.f})->at(4).r;
    sum += static_cast<float>(puntas_en_superficie()->end.x);
  });
  EXPECT_GT(sum, 0.f);
  EXPECT_EQ(a.news, 0u);
}

}  // namespace
}  // namespace vistral_theme
