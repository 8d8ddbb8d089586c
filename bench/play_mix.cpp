// What the user waits for in the application's audio glue, on a generated 3-minute piece of 5
// note tracks and a 3-minute voice take at 48 kHz: the mix built after Space, and the waveform
// peaks of the take's track recomputed after one step of the voice slider (with a pitch shift)
// or on a screen change (without). Goals, on every core: build_play 0.5 s, peaks 50 ms unshifted
// and 0.4 s shifted (`goal_ms`). Each runs on one thread and on every core (cores.hpp).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cores.hpp"
#include "korin_app_vistral/audio.hpp"
#include "korin_app_vistral/overview.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "sung_take.hpp"
#include "synth_piece.hpp"

namespace {

constexpr std::uint32_t kRate = 48000;

template <class Work>
void timed(benchmark::State& state, double goal_ms, Work&& work) {
  const plat::par::ThreadLimit limit(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(work());
  state.counters["goal_ms"] = goal_ms;
}

void BM_BuildPlay(benchmark::State& state) {
  const auto editor = korin_editor_core::EditorState::with_score(bench_piece::with_take(90, 0.f));
  timed(state, 500, [&] {
    return korin_app_vistral::audio::build_play(editor, std::nullopt, {.sample_rate = kRate});
  });
}

void BM_OndaPeaksOfTheTake(benchmark::State& state) {
  const bool shifted = state.range(1) != 0;
  const korin_core::Score score = bench_piece::with_take(90, shifted ? 1.f : 0.f);
  timed(state, shifted ? 400 : 50,
        [&] { return korin_app_vistral::overview::compute_onda_peaks(score, 5); });
}

void threads_and_shift(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "shifted"});
  for (std::int64_t threads : {std::int64_t{1}, static_cast<std::int64_t>(plat::par::threads())})
    for (std::int64_t shifted : {0, 1})
      b->Args({threads, shifted});
  b->UseRealTime();
}

}  // namespace

BENCHMARK(BM_BuildPlay)->Apply(bench_cores::one_and_all)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OndaPeaksOfTheTake)->Apply(threads_and_shift)->Unit(benchmark::kMillisecond);
