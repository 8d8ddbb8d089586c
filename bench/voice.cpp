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

namespace {

namespace voice = korin_synth::voice;

std::vector<float> sung_take(std::uint32_t rate, double seconds) {
  const auto n = static_cast<std::size_t>(seconds * rate);
  const double notes[] = {220.0, 247.0, 262.0, 294.0, 330.0, 294.0, 262.0, 247.0};
  std::vector<float> x(n);
  double phase = 0.0;
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const auto note = static_cast<std::size_t>(t * 2.0);
    const double within = t * 2.0 - static_cast<double>(note);
    // A little sharp, with a 5.5 Hz vibrato.
    const double hz =
        notes[note % 8] * 1.01 * (1.0 + 0.006 * std::sin(2 * std::numbers::pi * 5.5 * t));
    phase += 2 * std::numbers::pi * hz / rate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h)
      v += std::sin(h * phase) / h;
    if (within > 0.9) {  // breath between notes
      seed = seed * 1664525u + 1013904223u;
      v = 0.1 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
    }
    x[i] = static_cast<float>(0.4 * v);
  }
  return x;
}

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
