// The compositor's frame up to the laid-out node list, on a generated screen of about 2,000
// nodes. Goals: an unchanged frame (view built, retained mount, layout) within 1 ms; a fresh
// mount and layout with a warm text cache within 3 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <utility>

#include "compositor_screen.hpp"
#include "plat/text/font.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/retenido.hpp"
#include "vistral_text/typesetter.hpp"

namespace {

using namespace vistral_compositor;
using render::retenido::RetainedLayout;

// Times the stages between describing a screen and having its boxes placed: a frame that reuses
// the previous one, the view's construction alone, and a mount from nothing. Text is measured
// through a typesetter over a fixed font source, and each benchmark that lays out keeps one
// typesetter for its whole run, so text measured before the loop can be reused inside it.
vistral_text::TypesetterProsa engine() {
  return vistral_text::TypesetterProsa(std::make_unique<plat::text::FixedFontSource>());
}

void BM_UnchangedFrame(benchmark::State& state) {
  auto ts = engine();
  LayoutTree tree = LayoutTree::make();
  std::optional<RetainedLayout> retained;
  std::optional<Mounted> mounted;
  std::optional<ComputedLayout> layout;
  // Each call moves the previous frame's state into the mount and the layout, then stores what
  // they return for the next call. `std::exchange` leaves the optionals empty in between.
  auto frame = [&] {
    auto r = render::retenido::mount_incremental_reciclando(
        tree, bench_screen::screen(), std::exchange(retained, {}), std::exchange(mounted, {}));
    retained = std::move(r.retained);
    mounted = std::move(r.mounted);
    layout =
        *render::medicion::compute_layout(tree, *mounted, 1200, 640, ts, std::exchange(layout, {}));
  };
  // The first call finds no earlier state and mounts everything, so it is made before timing
  // starts.
  frame();
  for (auto _ : state)
    frame();
  state.counters["nodes"] = static_cast<double>(mounted->nodes.size());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_ViewBuilt(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(bench_screen::screen());
}
BENCHMARK(BM_ViewBuilt)->Unit(benchmark::kMicrosecond);

void BM_FreshMountWarmText(benchmark::State& state) {
  auto ts = engine();
  LayoutTree tree = LayoutTree::make();
  {
    // A discarded mount and layout that only fill the text cache of `ts`.
    const Mounted warm = render::montaje::mount(tree, bench_screen::screen());
    benchmark::DoNotOptimize(render::medicion::compute_layout(tree, warm, 1200, 640, ts));
  }
  for (auto _ : state) {
    // Mounting consumes the view, so each iteration needs a new one, built off the clock.
    state.PauseTiming();
    bench_screen::V view = bench_screen::screen();
    state.ResumeTiming();
    // Clearing is timed too; it removes the previous iteration's nodes before the tree is used
    // again.
    tree.clear();
    const Mounted m = render::montaje::mount(tree, std::move(view));
    benchmark::DoNotOptimize(render::medicion::compute_layout(tree, m, 1200, 640, ts));
  }
}
BENCHMARK(BM_FreshMountWarmText)->Unit(benchmark::kMicrosecond);

}  // namespace
