// Editing in korin's update on a 5-track 3-minute piece (4 note tracks and a 3-minute 48 kHz voice
// clip) saved in a folder that already holds its clip, with a fake output device and a manual
// clock. Goals: a click that adds a note (the `Edit` with its undo step, its audition rendered and
// handed to the device, and the score file rewritten) ≤ 16 ms; one movement of a note drag
// ≤ 0.1 ms.
//   taskset -c 2 build/release/bench/korin_editing
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "korin_app/io.hpp"
#include "korin_app_vistral/update.hpp"
#include "korin_editor_core/editor_state.hpp"
#include "plat/audio_io/fake.hpp"
#include "plat/sys/diag.hpp"
#include "sung_take.hpp"
#include "support/temp_dir.hpp"
#include "synth_piece.hpp"

namespace {

using namespace std::chrono_literals;
namespace appmodel = korin_app_vistral::appmodel;
using korin_app_vistral::msg::Msg;
using korin_editor_core::EditCommand;

constexpr std::uint32_t kRate = 48000;

// 90 bars of 4 beats at 120 BPM: three minutes; the voice is the fifth track.
korin_core::Score piece() {
  korin_core::Score score = bench_piece::make(4, 90);
  korin_core::Track take;
  take.name = "voz";
  take.audio =
      korin_core::AudioClip{.sample_rate = kRate, .samples = bench_take::sung_take(kRate, 180.0)};
  score.add_track(std::move(take));
  return score;
}

// korin on the track editor of that piece, saved once so its clip is in the folder.
struct Session {
  korin_test::TempDir dir{"korin-bench"};
  plat::sys::ManualClock clock;
  std::shared_ptr<plat::audio_io::FakeHost> host =
      std::make_shared<plat::audio_io::FakeHost>(plat::audio_io::FakeHostSetup{});
  appmodel::Handle handle = appmodel::Handle::Detached();
  appmodel::Model model = start();

  appmodel::Model start() {
    appmodel::Plataforma p{.env = plat::sys::Env::of({}),
                           .clock = clock.clock(),
                           .wall_clock = [] { return std::chrono::system_clock::now(); },
                           .audio_host = host};
    plat::sys::CapturedLines quiet;
    appmodel::Model m = appmodel::iniciar(handle, std::move(p));
    m.editor = korin_editor_core::EditorState::with_score(piece());
    m.editor.save_path = dir / "pieza.json";
    if (!korin_app::io::write_score(m.editor.score, *m.editor.save_path)) std::abort();
    m.screen = 2;
    return m;
  }

  void send(Msg m) {
    model = korin_app_vistral::update::actualizar(std::move(model), std::move(m), handle);
  }

  // What a device does between two clicks: time passes and it takes a block, which also frees
  // the player's command queue.
  void between_clicks() {
    clock.advance(100ms);
    benchmark::DoNotOptimize(host->output_stream()->pull<float>(2 * 480));
  }
};

void BM_ClickThatAddsANote(benchmark::State& state) {
  Session s;
  std::int64_t n = 0;
  for (auto _ : state) {
    s.send(Msg::Edit{{EditCommand::AddNote{static_cast<std::uint8_t>(60 + n % 12),
                                           static_cast<float>(n % 360)}}});
    state.PauseTiming();
    if (!s.model.last_blip || *s.model.last_blip != s.clock.now()) std::abort();  // it sounded
    s.between_clicks();
    ++n;
    state.ResumeTiming();
  }
  state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_ClickThatAddsANote)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoteDragMovement(benchmark::State& state) {
  Session s;
  // A 1100 × 560 canvas: 24 px a beat over the piece's 360 beats.
  constexpr float kW = 1100.f, kH = 560.f, kPxPerBeat = 24.f;
  s.model.canvas_size = std::pair{kW, kH};
  s.model.editor.selected = korin_editor_core::NoteRef{0, 40};
  s.send(Msg::RollDrag{0.f, 0.f, 60.f, 40.f, korin_app_vistral::msg::DragPhase::Move});
  if (s.model.roll_gesture.kind != appmodel::RollGestureKind::MoveNote) std::abort();
  // Back and forth by a beat, so every movement moves the note.
  float dx = kPxPerBeat;
  for (auto _ : state) {
    s.send(Msg::RollDrag{dx, 0.f, 60.f, 40.f, korin_app_vistral::msg::DragPhase::Move});
    dx = -dx;
  }
  state.counters["goal_ms"] = 0.1;
}
BENCHMARK(BM_NoteDragMovement)->Unit(benchmark::kMicrosecond);

}  // namespace
