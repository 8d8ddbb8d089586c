// The WAV export of a three-minute stereo render at 44.1 kHz, written to a temporary folder.
// `realtime_x` is seconds of audio written per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "korin_synth/wav.hpp"

namespace {

void BM_WriteWavThreeMinutes(benchmark::State& state) {
  korin_synth::audio::AudioBuffer buffer{std::vector<float>(180 * 44100 * 2), 44100, 2};
  for (std::size_t i = 0; i < buffer.samples.size(); ++i)
    buffer.samples[i] = 0.8f * std::sin(static_cast<float>(i % 1000) * 0.0063f);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korin-wav-bench";
  std::filesystem::create_directories(dir);
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_synth::wav::write_wav(buffer, dir / "export.wav"));
  std::filesystem::remove_all(dir);
  state.counters["realtime_x"] =
      benchmark::Counter(180.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteWavThreeMinutes)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
