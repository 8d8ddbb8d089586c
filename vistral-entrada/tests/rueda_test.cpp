/*
 * Table-driven checks of the direction words and the index arithmetic, plus a store-and-read check
 * of the two policy flags. The tables hold plain inputs with the wanted result, where nullopt
 * stands for no answer. The flag test writes process-wide state, so its order of calls matters.
 */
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
    std::optional<SentidoRueda::Value> want;
  };
  const Caso casos[] = {
      {"clasico", SentidoRueda::Classic},
      {"clásico", SentidoRueda::Classic},
      {"directo", SentidoRueda::Classic},
      {"no-reverso", SentidoRueda::Classic},
      {"no_reverso", SentidoRueda::Classic},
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
    // Must come first: once both sides agree on having a value, reading *c.want below is valid
    // whenever got is set.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.word;
    if (got) {
      EXPECT_EQ(got->value, *c.want) << c.word;
    }
  }
}

TEST(DestinoDiente, StepsWrapAndJumpsClamp) {
  // The largest index ends in 5 for 32-bit and 64-bit sizes alike, so with n 10 next gives 6 and
  // previous gives 4. Adding 1 before reducing would wrap to 0.
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  struct Caso {
    const char* name;
    ToothAction action;
    std::size_t current;
    std::size_t n;
    std::optional<std::size_t> want;
  };
  const Caso casos[] = {
      {"no items, next", ToothStep::Next{}, 0, 0, std::nullopt},
      {"no items, last", ToothStep::Last{}, 3, 0, std::nullopt},
      {"next", ToothStep::Next{}, 1, 5, 2},
      {"next wraps", ToothStep::Next{}, 4, 5, 0},
      {"previous", ToothStep::Previous{}, 3, 5, 2},
      {"previous wraps", ToothStep::Previous{}, 0, 5, 4},
      {"go to inside", ToothStep::GoTo{2}, 0, 5, 2},
      {"go past the end lands on the last", ToothStep::GoTo{9}, 0, 5, 4},
      {"last", ToothStep::Last{}, 0, 5, 4},
      {"one item stays", ToothStep::Next{}, 0, 1, 0},
      {"huge index does not overflow on next", ToothStep::Next{}, kMax, 10, (kMax % 10 + 1) % 10},
      {"huge index does not overflow on previous", ToothStep::Previous{}, kMax, 10,
       (kMax % 10 + 9) % 10},
  };
  // The optionals are compared directly, so an empty result matches only an expected nullopt.
  for (const Caso& c : casos)
    EXPECT_EQ(destino_diente(c.action, c.current, c.n), c.want) << c.name;
}

// Unequal pairs in both arrangements would reveal swapped flags. The last store puts both back to
// false, their initial value, so nothing carries over to later tests.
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
