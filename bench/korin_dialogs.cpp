// The generation dialog while typing: one `GenesisKey` update (a letter typed at the end of a
// 60-character prompt, which re-derives the settings from the whole text) followed by
// `Korin::view_overlay` with the dialog open. Goal ≤ 0.2 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/update.hpp"
#include "plat/sys/diag.hpp"

namespace {

using korin_app_vistral::Korin;
using korin_app_vistral::msg::Msg;
namespace appmodel = korin_app_vistral::appmodel;
namespace update = korin_app_vistral::update;

Msg letter(char c) {
  return Msg::GenesisKey{.key = {.key = vistral_entrada::Key::character(std::string(1, c)),
                                 .text = std::string(1, c)}};
}

// korin without audio or a user environment, the dialog open on a 60-character prompt.
appmodel::Model with_prompt() {
  appmodel::Plataforma p = appmodel::Plataforma::sistema();
  p.env = plat::sys::Env::of({});
  p.audio_host = nullptr;
  plat::sys::CapturedLines quiet;
  appmodel::Model m = appmodel::iniciar(appmodel::Handle::Detached(), std::move(p));
  m.screen = 1;
  m = update::actualizar(std::move(m), Msg::GenesisOpen{}, appmodel::Handle::Detached());
  const std::string prompt = "una balada melancolica y lenta en la menor con piano y cuerdas";
  for (char c : prompt.substr(0, 60))
    m = update::actualizar(std::move(m), letter(c), appmodel::Handle::Detached());
  return m;
}

void BM_GenesisKeyThenOverlay(benchmark::State& state) {
  appmodel::Model m = with_prompt();
  const appmodel::GenesisForm form = *m.genesis;
  for (auto _ : state) {
    state.PauseTiming();
    m.genesis = form;  // back to 60 characters
    state.ResumeTiming();
    m = update::actualizar(std::move(m), letter('s'), appmodel::Handle::Detached());
    auto overlay = Korin::view_overlay(m);
    benchmark::DoNotOptimize(overlay);
  }
  state.counters["goal_ms"] = 0.2;
}
BENCHMARK(BM_GenesisKeyThenOverlay)->Unit(benchmark::kMicrosecond);

}  // namespace
