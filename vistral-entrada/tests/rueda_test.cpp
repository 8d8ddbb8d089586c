#include "vistral_entrada/rueda.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string_view>

namespace vistral_entrada {
namespace {

TEST(SentidoRueda, DesdeIdMatchesTheWordsExactly) {
  struct Caso {
    std::string_view word;
    std::optional<SentidoRueda::Valor> want;
  };
  const Caso casos[] = {
      {"clasico", SentidoRueda::Clasico},
      {"clásico", SentidoRueda::Clasico},
      {"directo", SentidoRueda::Clasico},
      {"no-reverso", SentidoRueda::Clasico},
      {"no_reverso", SentidoRueda::Clasico},
      {"natural", SentidoRueda::Natural},
      {"reverso", SentidoRueda::Natural},
      {"invertido", SentidoRueda::Natural},
      {"invertida", SentidoRueda::Natural},
      // No trimming, no case folding, no accent folding beyond the listed spelling.
      {"Natural", std::nullopt},
      {" natural", std::nullopt},
      {"natural ", std::nullopt},
      {"CLASICO", std::nullopt},
      {"", std::nullopt},
      {"no reverso", std::nullopt},
  };
  for (const Caso& c : casos) {
    std::optional<SentidoRueda> got = SentidoRueda::desde_id(c.word);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.word;
    if (got) {
      EXPECT_EQ(got->valor, *c.want) << c.word;
    }
  }
}

TEST(DestinoDiente, StepsWrapAndJumpsClamp) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  struct Caso {
    const char* name;
    Diente accion;
    std::size_t actual;
    std::size_t n;
    std::optional<std::size_t> want;
  };
  const Caso casos[] = {
      {"no items, next", AccionDiente::Siguiente{}, 0, 0, std::nullopt},
      {"no items, last", AccionDiente::Ultimo{}, 3, 0, std::nullopt},
      {"next", AccionDiente::Siguiente{}, 1, 5, 2},
      {"next wraps", AccionDiente::Siguiente{}, 4, 5, 0},
      {"previous", AccionDiente::Anterior{}, 3, 5, 2},
      {"previous wraps", AccionDiente::Anterior{}, 0, 5, 4},
      {"go to inside", AccionDiente::Ir{2}, 0, 5, 2},
      {"go past the end lands on the last", AccionDiente::Ir{9}, 0, 5, 4},
      {"last", AccionDiente::Ultimo{}, 0, 5, 4},
      {"one item stays", AccionDiente::Siguiente{}, 0, 1, 0},
      {"huge index does not overflow on next", AccionDiente::Siguiente{}, kMax, 10,
       (kMax % 10 + 1) % 10},
      {"huge index does not overflow on previous", AccionDiente::Anterior{}, kMax, 10,
       (kMax % 10 + 9) % 10},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(destino_diente(c.accion, c.actual, c.n), c.want) << c.name;
}

TEST(PoliticaRueda, FlagsAreSetIndependently) {
  fijar_politica_rueda(true, false);
  EXPECT_EQ(politica_rueda(), (PoliticaRueda{true, false}));
  fijar_politica_rueda(false, true);
  EXPECT_EQ(politica_rueda(), (PoliticaRueda{false, true}));
  fijar_politica_rueda(false, false);
  EXPECT_EQ(politica_rueda(), PoliticaRueda{});
}

}  // namespace
}  // namespace vistral_entrada
