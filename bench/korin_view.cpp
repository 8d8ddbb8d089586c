// korin's two view trees on the track editor of a generated 3-minute piece of 5 note tracks and
// a 3-minute voice take at 48 kHz: `Korin::view` (which takes the piano roll's snapshot, a copy
// of the whole score, on every call) and `Korin::view_overlay`. Goal ≤ 0.2 ms for both together.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "korin_app_vistral/korin.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "plat/sys/diag.hpp"
#include "sung_take.hpp"
#include "synth_piece.hpp"

namespace {

using korin_app_vistral::Korin;
namespace appmodel = korin_app_vistral::appmodel;


// korin without audio or a user environment, on the track editor of that piece's first track.
appmodel::Model track_editor() {
  appmodel::Plataforma p = appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  p.audio_host = nullptr;
  plat::sys::CapturedLines quiet;
  appmodel::Model m = appmodel::iniciar(appmodel::Handle::Detached(), std::move(p));
  m.editor = korin_editor_core::EditorState::with_score(bench_piece::with_take(90));
  m.screen = 2;
  return m;
}

void BM_ViewsOfTheTrackEditor(benchmark::State& state) {
  const appmodel::Model m = track_editor();
  for (auto _ : state) {
    auto main = Korin::view(m);
    auto overlay = Korin::view_overlay(m);
    benchmark::DoNotOptimize(main);
    benchmark::DoNotOptimize(overlay);
  }
  state.counters["goal_ms"] = 0.2;
}
BENCHMARK(BM_ViewsOfTheTrackEditor)->Unit(benchmark::kMicrosecond);

}  // namespace
