// BLAKE3 throughput on 64 MiB, to compare with `b3sum --num-threads 1` on a file of that size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "format/cable.hpp"

static void BM_CableHash64MiB(benchmark::State& state) {
  std::vector<std::uint8_t> data(64u << 20);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i % 251);
  for (auto _ : state)
    benchmark::DoNotOptimize(format::cable::hash(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_CableHash64MiB)->Unit(benchmark::kMillisecond);
