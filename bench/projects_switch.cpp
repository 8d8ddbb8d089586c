// What the user waits for when switching pieces: `SelectProject` between two open projects, each
// a generated 3-minute piece of 5 note tracks and a 3-minute voice take at 48 kHz, the project
// left written into a folder of the build tree, the waveform peaks of the other recomputed.
// Goal 300 ms (`goal_ms`); the variant after an edit shows what a switch costs when the file
// must be written anew. Measure pinned to a core:
//   taskset -c 2 build/release/bench/projects_switch
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "korin_app_vistral/update.hpp"
#include "plat/sys/clock.hpp"
#include "sung_take.hpp"
#include "synth_piece.hpp"

namespace {

namespace app = korin_app_vistral;

// `edited`: the tempo changes before every switch, so the project left is always written anew
// (the worst case: a project left unchanged keeps its file).
void switch_projects(benchmark::State& state, bool edited) {
  const std::filesystem::path dir = KORIN_BENCH_PROJECTS_DIR;
  std::filesystem::remove_all(dir);
  std::map<std::string, std::string, std::less<>> vars{{"KORIN_PROJ_DIR", dir.string()},
                                                       {"HOME", dir.string()}};
  app::appmodel::Plataforma p{.env = plat::sys::Env::of(vars),
                              .clock = plat::sys::system_monotonic_clock(),
                              .wall_clock = plat::sys::system_wall_clock(),
                              .audio_host = nullptr};
  const auto handle = app::appmodel::Handle::Detached();
  app::appmodel::Model m = app::appmodel::iniciar(handle, std::move(p));
  // 90 bars of 4 beats at 120 BPM: three minutes each.
  m.proyectos[0] = korin_proyecto::Proyecto::nuevo("uno", bench_piece::with_take(90));
  m.proyectos.push_back(korin_proyecto::Proyecto::nuevo("dos", bench_piece::with_take(90)));
  m.proyectos[1].trabajo.tempo_bpm = 121.f;
  m.editor = korin_editor_core::EditorState::with_score(m.proyectos[0].trabajo);
  std::size_t next = 1;
  for (auto _ : state) {
    if (edited) m.editor.score.tempo_bpm += 0.5f;
    m = app::update::actualizar(std::move(m), app::msg::Msg::SelectProject{next}, handle);
    next = 1 - next;
  }
  if (m.status.starts_with("error")) state.SkipWithError(m.status.c_str());
  state.counters["goal_ms"] = 300;
}

}  // namespace

void BM_SelectProject(benchmark::State& state) {
  switch_projects(state, false);
}

void BM_SelectProjectAfterEdit(benchmark::State& state) {
  switch_projects(state, true);
}

BENCHMARK(BM_SelectProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectProjectAfterEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
