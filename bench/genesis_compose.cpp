// Composing a whole Rock piece (8-bar sections, 56 bars) with every part on.
#include <benchmark/benchmark.h>

#include "korin_genesis/arrange.hpp"

static void BM_ComposeRock56Bars(benchmark::State& state) {
  korin_genesis::Brief brief;
  brief.style = korin_genesis::Style::Rock;
  brief.bars = 8;
  brief.seed = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(korin_genesis::compose(brief));
    ++brief.seed;
  }
}
BENCHMARK(BM_ComposeRock56Bars)->Unit(benchmark::kMicrosecond);
