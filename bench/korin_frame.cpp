// korin's frames through the runtime at 1200 × 640 with its real views, each including the present
// (onto a fake surface, as bench/ui_frame): a full frame after a `Tick` that changes nothing, on
// home, the overview and the track editor with their bodies as they stand (goal ≤ 2 ms each:
// korin redraws after each of the twenty ticks a second), and an unchanged redraw (≤ 1 ms). The
// track editor's canvas paints nothing yet. Run with VISTRAL_PERF=60
// for the phases of each frame. Screens join as they are built.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "korin_app_vistral/korin.hpp"
#include "ui_bench.hpp"

namespace {

using korin_app_vistral::Korin;
using korin_app_vistral::msg::Msg;

std::uint8_t g_screen = 0;

// korin started without audio, on an empty environment (the demo score, nothing read from the
// user's folders) and without the tick thread, on screen `g_screen`.
struct KorinBench {
  using Msg = Korin::Msg;
  using State = Korin::State;
  static std::string_view title() { return Korin::title(); }
  static State init(vistral_ui::Handle<Msg>&) {
    korin_app_vistral::appmodel::Plataforma p = korin_app_vistral::appmodel::Plataforma::sistema();
    p.env = plat::sys::Env::of({});
    p.audio_host = nullptr;
    State s = korin_app_vistral::appmodel::iniciar(korin_app_vistral::appmodel::Handle::Detached(),
                                                   std::move(p));
    s.screen = g_screen;
    return s;
  }
  static State update(State s, Msg m, vistral_ui::Handle<Msg>& h) {
    return Korin::update(std::move(s), std::move(m), h);
  }
  static vistral_ui::View<Msg> view(const State& s) { return Korin::view(s); }
  static std::optional<vistral_ui::View<Msg>> view_overlay(const State& s) {
    return Korin::view_overlay(s);
  }
  static std::optional<Msg> on_key(const State& s, const vistral_ui::KeyEvent& k) {
    return Korin::on_key(s, k);
  }
  static std::optional<Msg> on_file_drop(const State& s, std::filesystem::path p) {
    return Korin::on_file_drop(s, std::move(p));
  }
  static std::optional<Msg> on_wheel(const State& s, float dx, float dy, vistral_ui::Modifiers m) {
    return Korin::on_wheel(s, dx, dy, m);
  }
};

struct Banco : ui_bench::BancoDe<KorinBench> {};

// The entry animation of the first frames runs out first (it lasts 320 ms).
std::unique_ptr<Banco> settled(std::uint8_t screen) {
  g_screen = screen;
  plat::sys::CapturedLines quiet;
  auto b = std::make_unique<Banco>();
  const auto until = plat::sys::system_monotonic_clock().now() + std::chrono::milliseconds(400);
  while (plat::sys::system_monotonic_clock().now() < until)
    b->redraw();
  return b;
}

void BM_FrameAfterATickOnHome(benchmark::State& st) {
  auto b = settled(0);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnHome)->Unit(benchmark::kMillisecond);

void BM_FrameAfterATickOnTheOverview(benchmark::State& st) {
  auto b = settled(1);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnTheOverview)->Unit(benchmark::kMillisecond);

void BM_FrameAfterATickOnTheTrackEditor(benchmark::State& st) {
  auto b = settled(2);
  for (auto _ : st) {
    b->mensaje(Msg::Tick{});
    b->redraw();
  }
}
BENCHMARK(BM_FrameAfterATickOnTheTrackEditor)->Unit(benchmark::kMillisecond);

void BM_UnchangedRedrawOnTheOverview(benchmark::State& st) {
  auto b = settled(1);
  for (auto _ : st)
    b->redraw();
}
BENCHMARK(BM_UnchangedRedrawOnTheOverview)->Unit(benchmark::kMillisecond);

}  // namespace
