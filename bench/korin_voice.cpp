// Voice edits in korin's update on a piece of 4 note tracks (16 bars at 120 BPM) and a 30 s
// 48 kHz voice take as the active track. Goal: one step of the pitch slider (a `VoicePitch`
// update, its peaks left to a worker) returns in ≤ 2 ms. Also measured: installing a worker's
// peaks when they come back. Each step waits, untimed, for its worker, as a person dragging
// would let the workers keep up.
//   taskset -c 2 build/release/bench/korin_voice
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "korin_app_vistral/update.hpp"
#include "plat/audio_io/fake.hpp"
#include "plat/sys/diag.hpp"
#include "sung_take.hpp"
#include "synth_piece.hpp"

namespace {

namespace appmodel = korin_app_vistral::appmodel;
using korin_app_vistral::msg::Msg;

constexpr std::uint32_t kRate = 48000;

// The workers' results, handed over one at a time.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<Msg> last;

  Msg wait() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return last.has_value(); });
    Msg m = std::move(*last);
    last.reset();
    return m;
  }
};

struct Session {
  plat::sys::ManualClock clock;
  std::shared_ptr<plat::audio_io::FakeHost> host =
      std::make_shared<plat::audio_io::FakeHost>(plat::audio_io::FakeHostSetup{});
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  appmodel::Handle handle = appmodel::Handle::Callback([b = mailbox](Msg m) {
    if (!m.get_if<Msg::VoicePeaksReady>()) return;
    std::lock_guard lock(b->mutex);
    b->last = std::move(m);
    b->arrived.notify_one();
  });
  appmodel::Model model = start();

  appmodel::Model start() {
    appmodel::Plataforma p{.env = plat::sys::Env::of({}),
                           .clock = clock.clock(),
                           .wall_clock = [] { return std::chrono::system_clock::now(); },
                           .audio_host = host};
    plat::sys::CapturedLines quiet;
    appmodel::Model m = appmodel::iniciar(appmodel::Handle::Detached(), std::move(p));
    korin_core::Score score = bench_piece::make(4, 16);
    korin_core::Track take;
    take.name = "voz 5";
    take.view = korin_core::TrackView::Onda;
    take.audio =
        korin_core::AudioClip{.sample_rate = kRate, .samples = bench_take::sung_take(kRate, 30.0)};
    score.add_track(std::move(take));
    m.editor = korin_editor_core::EditorState::with_score(std::move(score));
    m.editor.active_track = 4;
    m.screen = 1;
    return m;
  }

  void send(Msg m) {
    model = korin_app_vistral::update::actualizar(std::move(model), std::move(m), handle);
  }
};

void BM_VoicePitchStep(benchmark::State& state) {
  Session s;
  float delta = 1.f;  // up and down, so the shift never sticks at a bound
  for (auto _ : state) {
    s.send(Msg::VoicePitch{.delta = delta});
    state.PauseTiming();
    s.send(s.mailbox->wait());
    delta = -delta;
    state.ResumeTiming();
  }
  if (!s.model.onda_peaks.contains(4)) std::abort();  // the workers' peaks were installed
  state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_VoicePitchStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoicePeaksArrive(benchmark::State& state) {
  Session s;
  s.send(Msg::VoicePitch{.delta = 1.f});
  const Msg result = s.mailbox->wait();
  for (auto _ : state) {
    s.model.onda_peaks.erase(4);
    s.send(result);
  }
  if (!s.model.onda_peaks.contains(4)) std::abort();
}
BENCHMARK(BM_VoicePeaksArrive)->Unit(benchmark::kMillisecond);

}  // namespace
