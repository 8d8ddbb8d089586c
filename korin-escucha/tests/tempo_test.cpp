#include "korin_escucha/tempo.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

namespace {

using namespace korin_escucha;

// n values, 1.0 at every multiple of `every` (and at the listed extra indices), dt 0.01 s.
OnsetEnvelope impulses(std::size_t n, std::size_t every,
                       std::initializer_list<std::size_t> extra = {}, float dt = 0.01f) {
  OnsetEnvelope e{std::vector<float>(n, 0.f), dt};
  for (std::size_t i = 0; i < n; i += every)
    e.values[i] = 1.f;
  for (std::size_t i : extra)
    e.values[i] = 1.f;
  return e;
}

TEST(Tempo, AutocorrelationPicksTheBeat) {
  struct Case {
    const char* what;
    OnsetEnvelope envelope;
    float bpm;
  };
  const Case cases[] = {
      // Lags 50 and 100 both score 0.02 (19 ÷ 950 and 18 ÷ 900): the shorter lag wins the tie.
      {"impulses every 50 of 1000", impulses(1000, 50), 120.f},
      // One more impulse at 1000: lag 100 scores 19 ÷ 901 > 20 ÷ 951 at lag 50.
      {"impulses every 50 of 1001", impulses(1001, 50), 60.f},
      {"impulses every 40", impulses(1000, 40), 150.f},
      {"impulses every 60", impulses(1200, 60), 100.f},
      // Each multiple of 33 in range scores a little higher than the last (fewer pairs over a
      // shorter overlap): lag 99 wins.
      {"impulses every 33", impulses(1000, 33), 60.f / (0.01f * 99.f)},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(inferir_tempo(c.envelope), c.bpm) << c.what;

  // With 100..180 BPM lag 33 is the only multiple in range: 181.8 BPM, clamped to 180.
  EXPECT_FLOAT_EQ(inferir_tempo_en(impulses(1000, 33), 100.f, 180.f), 180.f);
}

TEST(Tempo, DegenerateEnvelopesGive120) {
  struct Case {
    const char* what;
    OnsetEnvelope envelope;
  };
  const Case cases[] = {
      {"7 values", impulses(7, 2)},
      {"dt 0", impulses(1000, 50, {}, 0.f)},
      {"dt negative", impulses(1000, 50, {}, -0.01f)},
      {"dt NaN", impulses(1000, 50, {}, std::numeric_limits<float>::quiet_NaN())},
      {"no onsets", OnsetEnvelope{std::vector<float>(1000, 0.f), 0.01f}},
      // The longest lag is capped at n − 1 = 19, below the shortest lag 33.
      {"too short for the range", impulses(20, 5)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inferir_tempo(c.envelope), 120.f) << c.what;
}

TEST(Tempo, RangeIsTheCallers) {
  const OnsetEnvelope e = impulses(2000, 120);  // 50 BPM
  EXPECT_FLOAT_EQ(inferir_tempo_en(e, 40.f, 180.f), 50.f);
  EXPECT_EQ(inferir_tempo(e), 120.f);  // no lag of 60..180 BPM sees two onsets: the default
}

}  // namespace
