// Voice processing on long takes: the pitch and formant shift of a 30 s take at 48 kHz that the
// goals are set for (pitch marks included), on one thread and on every core (cores.hpp); pitch
// marks and autotune on 30 s, shifting 60 s (PSOLA on a sung take, the resampling fallback on an
// unpitched one at the one-octave limit). The takes are made here: a voice-like tone (five
// harmonics, vibrato, a new note every half second, a breath of noise between notes).
// `realtime_x` is seconds of audio processed per second.
#include "korin_synth/voice.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "cores.hpp"
#include "korin_core/scale.hpp"
#include "sung_take.hpp"

namespace {

namespace voice = korin_synth::voice;
using bench_take::sung_take;

std::vector<float> unpitched_take(std::uint32_t rate, double seconds) {
  std::vector<float> x(static_cast<std::size_t>(seconds * rate));
  std::uint32_t seed = 7;
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
  }
  return x;
}

template <class F>
void run(benchmark::State& state, double seconds, F&& f) {
  double audio = 0.0;
  for (auto _ : state) {
    auto out = f();
    benchmark::DoNotOptimize(out);
    audio += seconds;
  }
  state.counters["realtime_x"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
}

void BM_PsolaShiftThirtySeconds(benchmark::State& state) {
  const std::vector<float> take = sung_take(48000, 30.0);
  bench_cores::measure(state, 30.0, {.all_cores = 100, .one_core = 25},
                       [&] { return voice::psola_shift(take, 48000, 3.f, 2.f); });
}

void BM_PitchMarks30s(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const std::vector<float> take = sung_take(rate, 30.0);
  run(state, 30.0, [&] { return voice::pitch_marks(take, rate); });
}

void BM_Autotune30s(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const std::vector<float> take = sung_take(rate, 30.0);
  const auto scale = korin_core::Scale::major(korin_core::PitchClass::C);
  run(state, 30.0, [&] { return voice::autotune(take, rate, scale, 0.8f, 40.f); });
}

void BM_PsolaShift60s(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const std::vector<float> take = sung_take(rate, 60.0);
  run(state, 60.0, [&] { return voice::psola_shift(take, rate, 3.f, 2.f); });
}

// No marks in noise: the whole take goes through the time stretch and resampling.
void BM_ShiftFallback60s(benchmark::State& state) {
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  const std::vector<float> take = unpitched_take(rate, 60.0);
  run(state, 60.0, [&] { return voice::psola_shift(take, rate, 120.f, 0.f); });
}

}  // namespace

BENCHMARK(BM_PsolaShiftThirtySeconds)
    ->Apply(bench_cores::one_and_all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PitchMarks30s)
    ->ArgName("rate")
    ->Arg(16000)
    ->Arg(48000)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Autotune30s)
    ->ArgName("rate")
    ->Arg(16000)
    ->Arg(48000)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PsolaShift60s)
    ->ArgName("rate")
    ->Arg(16000)
    ->Arg(48000)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ShiftFallback60s)
    ->ArgName("rate")
    ->Arg(16000)
    ->Arg(48000)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
