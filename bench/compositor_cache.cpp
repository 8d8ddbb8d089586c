// The repaint cache. Goal: the unchanged 2,000-node screen with its panels as repaint boundaries
// painted through the cache within 0.3 ms, beside the same screen painted directly.
#include <benchmark/benchmark.h>

#include <memory>

#include "compositor_screen.hpp"
#include "plat/text/font.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_compositor/render/cache.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_text/typesetter.hpp"

namespace {

using namespace vistral_compositor;

struct Screen {
  LayoutTree tree = LayoutTree::make();
  Mounted mounted;
  std::optional<ComputedLayout> layout;
  std::size_t boundaries = 0;
};

// The benchmark screen with each panel a repaint boundary. Its panel area clips, which would
// keep every boundary out of the cache, so the clip is dropped here.
[[gnu::noinline]] std::unique_ptr<Screen> panels_as_boundaries(vistral_text::TypesetterProsa& ts) {
  auto out = std::make_unique<Screen>();
  out->mounted = render::montaje::mount(out->tree, bench_screen::screen());
  out->layout = *render::medicion::compute_layout(out->tree, out->mounted, 1200, 640, ts);
  auto& nodes = out->mounted.nodes;
  const std::size_t sidebar = 1;
  const std::size_t area = nodes[sidebar].subtree_end;
  nodes[area].clip = false;
  for (std::size_t p = area + 1; p < nodes[area].subtree_end; p = nodes[p].subtree_end) {
    nodes[p].raro_mut().repaint_boundary = p;
    ++out->boundaries;
  }
  return out;
}

void BM_PaintCachedUnchanged(benchmark::State& state) {
  vistral_text::TypesetterProsa ts(std::make_unique<plat::text::FixedFontSource>());
  const auto screen = panels_as_boundaries(ts);
  const PaintFrame frame{screen->mounted.nodes, *screen->layout, std::nullopt, std::nullopt};
  render::cache::RepaintCache cache;
  plat::vector::Scene scene;
  render::cache::paint_cached(scene, frame, ts, cache);  // records every panel
  for (auto _ : state) {
    scene.reset();
    render::cache::paint_cached(scene, frame, ts, cache);
    benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
  }
  state.counters["nodes"] = static_cast<double>(screen->mounted.nodes.size());
  state.counters["boundaries"] = static_cast<double>(screen->boundaries);
  state.counters["hits/frame"] =
      static_cast<double>(cache.hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PaintCachedUnchanged)->Unit(benchmark::kMicrosecond);

void BM_PaintDirect(benchmark::State& state) {
  vistral_text::TypesetterProsa ts(std::make_unique<plat::text::FixedFontSource>());
  const auto screen = panels_as_boundaries(ts);
  const PaintFrame frame{screen->mounted.nodes, *screen->layout, std::nullopt, std::nullopt};
  plat::vector::Scene scene;
  render::rango::paint_range(scene, frame, ts, 0, screen->mounted.nodes.size());
  for (auto _ : state) {
    scene.reset();
    render::rango::paint_range(scene, frame, ts, 0, screen->mounted.nodes.size());
    benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
  }
  state.counters["nodes"] = static_cast<double>(screen->mounted.nodes.size());
}
BENCHMARK(BM_PaintDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
