// The wait between Space on the chord screen and sound: `TocarLoop` on a 16-slot song of 2 bars
// each at 100 BPM with bass and drums (77 s of audio), rendered through the oscillators at the
// fake device's 48 kHz and handed to it. Goal ≤ 0.2 s with all cores.
//   build/release/bench/chord_loop
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include "korin_acordes/paleta.hpp"
#include "korin_acordes/progresion.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/audio_io/fake.hpp"
#include "plat/sys/diag.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace appmodel = korin_app_vistral::appmodel;
using korin_app_vistral::acordes::Accion;
using korin_app_vistral::msg::Msg;

struct Session {
  korin_test::TempDir dir{"korin-bench-acordes"};
  plat::sys::ManualClock clock;
  std::shared_ptr<plat::audio_io::FakeHost> host =
      std::make_shared<plat::audio_io::FakeHost>(plat::audio_io::FakeHostSetup{});
  appmodel::Handle handle = appmodel::Handle::Detached();
  appmodel::Model model = start();

  appmodel::Model start() {
    appmodel::Plataforma p{.env = plat::sys::Env::of({{"KORIN_PROJ_DIR", dir.path().string()}}),
                           .clock = clock.clock(),
                           .wall_clock = [] { return std::chrono::system_clock::now(); },
                           .audio_host = host};
    plat::sys::CapturedLines quiet;
    appmodel::Model m = appmodel::iniciar(handle, std::move(p));
    // The Canon twice over: 16 slots, each 2 bars.
    auto& song = m.acordes.cancion;
    song.progresion = korin_acordes::Progresion::cadencia(song.paleta, 8);
    song.progresion.repetir(2);
    for (korin_acordes::Ranura& r : song.progresion.ranuras)
      r.compases = 2.f;
    song.ajustes.bpm = 100.f;
    song.ajustes.bajo = true;
    song.ajustes.bateria = true;
    m.screen = 3;
    return m;
  }

  void send(Msg m) {
    model = korin_app_vistral::update::actualizar(std::move(model), std::move(m), handle);
  }
};

void BM_SpaceToSoundOnTheChordScreen(benchmark::State& state) {
  Session s;
  if (s.model.acordes.score().tracks.size() != 3) std::abort();  // chords, bass and drums
  for (auto _ : state) {
    s.send(Msg::Acordes{{Accion::TocarLoop{}}});
    state.PauseTiming();
    if (!s.model.playing) std::abort();
    s.send(Msg::Acordes{{Accion::TocarLoop{}}});
    // The device takes a block, which also frees the player's command queue.
    benchmark::DoNotOptimize(s.host->output_stream()->pull<float>(2 * 480));
    state.ResumeTiming();
  }
  state.counters["goal_s"] = 0.2;
}
BENCHMARK(BM_SpaceToSoundOnTheChordScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
