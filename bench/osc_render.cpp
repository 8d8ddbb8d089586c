// The oscillator renderer on a generated multi-track piece (32 bars at 120 BPM, 64 s),
// master delay and reverb included. `realtime_x` is seconds of audio rendered per second.
#include <benchmark/benchmark.h>

#include "korin_synth/renderer.hpp"
#include "synth_piece.hpp"

static void BM_OscRenderPiece(benchmark::State& state) {
  const korin_core::Score score = bench_piece::make(static_cast<int>(state.range(0)), 32);
  const korin_synth::renderer::OscRenderer renderer{.sample_rate = 48000};
  double audio_seconds = 0.0;
  for (auto _ : state) {
    const korin_synth::audio::AudioBuffer buffer = renderer.render(score);
    benchmark::DoNotOptimize(buffer.samples.data());
    audio_seconds += static_cast<double>(buffer.duration_seconds());
  }
  state.counters["realtime_x"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OscRenderPiece)
    ->ArgName("tracks")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
