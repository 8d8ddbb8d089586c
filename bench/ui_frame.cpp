// Frames of the runtime on the 2,000-node screen at 1200 × 640, each including the present
// (onto a fake surface, which copies the frame as a window's would): a full frame after an update
// that changes one label (goal ≤ 6 ms), after an update that changes nothing (≤ 2 ms), and an
// unchanged redraw (≤ 1 ms); and a full frame after one character typed into a focused text field
// of 500 characters on that screen (goal: within 0.5 ms of the changed label's frame). Also the
// over-layer pass alone with a caret-sized over painter, unchanged (goal ≤ 0.2 ms per frame) and
// moved every frame. Each frame benchmark also reports `allocs`: the calls to operator new of one
// frame, averaged over frames after the timed ones.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compositor_screen.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/sys/diag.hpp"
#include "plat/window/scripted.hpp"
#include "support/counting_new.hpp"
#include "text_input/view.hpp"
#include "ui_bench.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_ui/over.hpp"
#include "vistral_ui/runtime.hpp"

namespace {

namespace pw = plat::window;
namespace lay = plat::layout;
using bench_screen::Msg;
using bench_screen::V;

// The same screen with a focused text field; Abrir types a character into it (or deletes one, by
// turns, so the text stays at about 500 characters).
struct PantallaCampo {
  using Msg = bench_screen::Msg;
  struct State {
    text_input::TextInputState campo;
    bool type = true;
  };
  static std::string_view title() { return "bench"; }
  static State init(vistral_ui::Handle<Msg>&) {
    State s;
    std::string text;
    while (text.size() < 500)
      text += "la melodía sube y baja sobre el bajo que camina despacio ";
    text.resize(500);
    s.campo.set_text(text);
    return s;
  }
  static State update(State s, Msg m, vistral_ui::Handle<Msg>&) {
    if (m != Msg::Abrir) return s;
    using vistral_entrada::Key;
    s.campo.apply_key(s.type ? vistral_entrada::KeyEvent{.key = Key::character("a"), .text = "a"}
                             : vistral_entrada::KeyEvent{
                                   .key = Key::named(vistral_entrada::NamedKey::Backspace)});
    s.type = !s.type;
    return s;
  }
  static V view(const State& s) {
    return V()
        .size({lay::pct(100), lay::pct(100)})
        .children(
            bench_screen::views(bench_screen::screen().flex_grow(1),
                                V().position(lay::Position::Absolute)
                                    .inset({.top = lay::px(20), .left = lay::px(400)})
                                    .size({lay::px(400), lay::px(34)})
                                    .child(text_input::text_input_view_full<Msg>(
                                        s.campo, "Buscar…", true, {},
                                        [](text_input::TextInputEvent) { return Msg::Cerrar; }))));
  }
  static std::optional<V> view_overlay(const State&) { return std::nullopt; }
  static std::optional<Msg> on_key(const State&, const vistral_ui::KeyEvent&) {
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const State&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::optional<Msg> on_wheel(const State&, float, float, vistral_ui::Modifiers) {
    return std::nullopt;
  }
};

using ui_bench::Banco;
using ui_bench::BancoDe;

// Runs `frame` some more times, counting what it allocates, into the `allocs` counter.
template <class F>
[[gnu::noinline]] void count_allocations_per_frame(benchmark::State& st, F&& frame) {
  constexpr int kFrames = 20;
  const auto counted = korin_test::count_allocations([&] {
    for (int i = 0; i < kFrames; ++i)
      frame();
  });
  st.counters["allocs"] = static_cast<double>(counted.news) / kFrames;
}

void BM_FrameAfterOneLabelChanged(benchmark::State& st) {
  Banco b;
  auto frame = [&] {
    b.mensaje(Msg::Abrir);
    b.redraw();
  };
  for (auto _ : st)
    frame();
  count_allocations_per_frame(st, frame);
}
BENCHMARK(BM_FrameAfterOneLabelChanged)->Unit(benchmark::kMillisecond);

void BM_FrameAfterOneTypedCharacter(benchmark::State& st) {
  BancoDe<PantallaCampo> b;
  auto frame = [&] {
    b.mensaje(Msg::Abrir);
    b.redraw();
  };
  for (auto _ : st)
    frame();
  count_allocations_per_frame(st, frame);
}
BENCHMARK(BM_FrameAfterOneTypedCharacter)->Unit(benchmark::kMillisecond);

void BM_FrameAfterAnUpdateThatChangesNothing(benchmark::State& st) {
  Banco b;
  auto frame = [&] {
    b.mensaje(Msg::Cerrar);
    b.redraw();
  };
  for (auto _ : st)
    frame();
  count_allocations_per_frame(st, frame);
}
BENCHMARK(BM_FrameAfterAnUpdateThatChangesNothing)->Unit(benchmark::kMillisecond);

void BM_UnchangedRedraw(benchmark::State& st) {
  Banco b;
  for (auto _ : st)
    b.redraw();
  count_allocations_per_frame(st, [&] { b.redraw(); });
}
BENCHMARK(BM_UnchangedRedraw)->Unit(benchmark::kMillisecond);

// The pass on a 2 × 18 caret, into a frame-sized target, the blend submitted each time.
struct BancoOver {
  explicit BancoOver(bool mueve) {
    vistral_ui::RuntimeState& s = *b.runtime->state();
    auto caret =
        V().position(lay::Position::Absolute)
            .inset({.top = lay::px(100), .left = lay::px(100)})
            .size({lay::px(2), lay::px(18)})
            .paint_over([paso = paso, mueve](plat::vector::Scene& scene,
                                             vistral_text::TypesetterProsa&,
                                             vistral_compositor::PaintRect r) {
              const float dx = mueve ? static_cast<float>(*paso % 4) : 0.f;
              scene.fill(plat::vector::FillRule::NonZero, {},
                         plat::vector::Color{0.1f, 0.1f, 0.1f, 1.f}, std::nullopt,
                         plat::vector::rect_path({double{r.x + dx}, double{r.y},
                                                  double{r.x + dx + r.w}, double{r.y + r.h}}));
            });
    auto raiz =
        V().size({lay::pct(100), lay::pct(100)}).children(bench_screen::views(std::move(caret)));
    mounted = vistral_compositor::render::montaje::mount(tree, std::move(raiz));
    layout = *vistral_compositor::render::medicion::compute_layout(tree, mounted, 1200.f, 640.f,
                                                                   s.typesetter);
    target = vistral_hal::create_intermediate(s.hal.device, 1200, 640);
  }
  void pase() {
    vistral_ui::RuntimeState& s = *b.runtime->state();
    ++*paso;
    auto encoder = s.hal.device.create_command_encoder("bench-over");
    if (vistral_ui::over::pase_over(s, {encoder,
                                        target.view,
                                        1200,
                                        640,
                                        mounted,
                                        layout,
                                        {},
                                        {},
                                        nullptr,
                                        {},
                                        nullptr,
                                        nullptr}))
      s.hal.queue.submit(encoder.finish());
  }

  Banco b;
  std::shared_ptr<int> paso = std::make_shared<int>(0);
  vistral_layout::LayoutTree tree = vistral_layout::LayoutTree::make();
  vistral_compositor::Mounted mounted;
  vistral_compositor::ComputedLayout layout;
  vistral_hal::Intermediate target;
};

void BM_OverLayerPassUnchanged(benchmark::State& st) {
  BancoOver o(false);
  for (auto _ : st)
    o.pase();
}
BENCHMARK(BM_OverLayerPassUnchanged)->Unit(benchmark::kMicrosecond);

void BM_OverLayerPassChangedEveryFrame(benchmark::State& st) {
  BancoOver o(true);
  for (auto _ : st)
    o.pase();
}
BENCHMARK(BM_OverLayerPassChangedEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
