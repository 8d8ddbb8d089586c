// One edit with a full undo history on a score holding a long clip: the snapshot and the
// change test share the clip's samples, so the cost should not grow with the clip's length.
#include <benchmark/benchmark.h>

#include <vector>

#include "korin_editor_core/editor_state.hpp"

static void BM_ApplyWithLongClip(benchmark::State& state) {
  using namespace korin_editor_core;
  korin_core::Score score;
  score.tracks.push_back(korin_core::Track{.name = "voz"});
  score.tracks[0].audio = korin_core::AudioClip{
      .sample_rate = 48000,
      .samples =
          korin_core::Samples(std::vector<float>(static_cast<std::size_t>(state.range(0)), 0.25f))};
  EditorState s = EditorState::with_score(score);
  for (int i = 0; i < 100; ++i)
    s.apply({EditCommand::AddNote{60, static_cast<float>(i)}});
  float delta = 1.f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.apply({EditCommand::AdjustTempo{delta}}));
    delta = -delta;
  }
}
// 1 s and 10 min of audio at 48 kHz.
BENCHMARK(BM_ApplyWithLongClip)->Arg(48'000)->Arg(28'800'000)->Unit(benchmark::kMicrosecond);
