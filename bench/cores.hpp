// Benchmarks of the engines the user-interface thread waits for run twice: on one thread and on
// every core the process may use (`threads` argument). Each reports `realtime_x` (seconds of
// audio per second of work) beside `goal_x`, the speed this kind of machine (8 cores) must reach
// in that mode. Measure the one-thread figures pinned to a core:
//   taskset -c 2 build/release/bench/<name> --benchmark_filter='threads:1/'
#pragma once

#include <benchmark/benchmark.h>

#include "plat/par.hpp"

namespace bench_cores {

struct Goals {
  double all_cores;  // × real time
  double one_core;
};

inline void one_and_all(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")
      ->Arg(1)
      ->Arg(static_cast<std::int64_t>(plat::par::threads()))
      ->UseRealTime();
}

// Runs `work` (one pass over `audio_seconds` of audio) on the benchmark's thread count.
template <class Work>
void measure(benchmark::State& state, double audio_seconds, Goals goals, Work&& work) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  const plat::par::ThreadLimit limit(threads);
  for (auto _ : state)
    benchmark::DoNotOptimize(work());
  state.counters["realtime_x"] =
      benchmark::Counter(audio_seconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["goal_x"] = threads == 1 ? goals.one_core : goals.all_cores;
}

}  // namespace bench_cores
