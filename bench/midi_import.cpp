// Importing a file whose notes all start on one tick: the cost should grow as n log n, not n²
// (inserting each note into a sorted list would move every note before it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "korin_midi/smf.hpp"
#include "plat/smf.hpp"

static void BM_ImportNotesOnOneTick(benchmark::State& state) {
  namespace smf = plat::smf;
  const auto n = static_cast<std::size_t>(state.range(0));
  smf::Track notes;
  for (std::size_t i = 0; i < n; ++i) {
    notes.events.push_back({0, smf::ChannelEvent{0, smf::NoteOn{60, 100}}});
  }
  for (std::size_t i = 0; i < n; ++i) {
    notes.events.push_back({i == 0 ? 480u : 0u, smf::ChannelEvent{0, smf::NoteOff{60, 0}}});
  }
  const std::vector<std::uint8_t> file =
      smf::write({.header = {1, smf::Metrical{480}}, .tracks = {smf::Track{}, notes}});
  for (auto _ : state)
    benchmark::DoNotOptimize(korin_midi::from_smf(file));
}
BENCHMARK(BM_ImportNotesOnOneTick)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);
