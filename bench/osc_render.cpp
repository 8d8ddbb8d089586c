// The oscillator renderer on generated pieces (melody, chords, bass and pad over a fixed
// progression at 120 BPM, with instruments, automation and master delay and reverb) at 48 kHz:
// the three-minute, five-track piece the goals are set for, on one thread and on every core
// (cores.hpp), and longer arrangements of 64 s.
#include <benchmark/benchmark.h>

#include "cores.hpp"
#include "korin_synth/renderer.hpp"
#include "synth_piece.hpp"

namespace {

korin_synth::audio::AudioBuffer render(const korin_core::Score& score) {
  return korin_synth::renderer::OscRenderer{.sample_rate = 48000}.render(score);
}

void BM_OscRenderThreeMinutes(benchmark::State& state) {
  const korin_core::Score score = bench_piece::make(5, 90);  // 90 bars of 2 s
  bench_cores::measure(state, 180.0, {.all_cores = 600, .one_core = 150},
                       [&] { return render(score); });
}
BENCHMARK(BM_OscRenderThreeMinutes)->Apply(bench_cores::one_and_all)->Unit(benchmark::kMillisecond);

void BM_OscRenderTracks(benchmark::State& state) {
  const korin_core::Score score = bench_piece::make(static_cast<int>(state.range(0)), 32);
  double audio_seconds = 0.0;
  for (auto _ : state) {
    const korin_synth::audio::AudioBuffer buffer = render(score);
    benchmark::DoNotOptimize(buffer.samples.data());
    audio_seconds += static_cast<double>(buffer.duration_seconds());
  }
  state.counters["realtime_x"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OscRenderTracks)
    ->ArgName("tracks")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
