// Painting and hit testing. Goals: the 2,000-node screen of the compositor benchmark painted
// into a scene within 1 ms (warm text cache); a click hit test over 10,000 nodes within 0.1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "compositor_screen.hpp"
#include "plat/text/font.hpp"
#include "plat/vector/scene.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/rango.hpp"
#include "vistral_text/typesetter.hpp"

namespace {

using namespace vistral_compositor;

struct LaidOut {
  LayoutTree tree = LayoutTree::make();
  Mounted mounted;
  std::optional<ComputedLayout> layout;
};

// Out of line: inlined into the benchmark, g++ 12 warns falsely about the view's storage.
[[gnu::noinline]] std::unique_ptr<LaidOut> lay_out(vistral_text::TypesetterProsa& ts) {
  auto out = std::make_unique<LaidOut>();
  out->mounted = render::montaje::mount(out->tree, bench_screen::screen());
  out->layout = *render::medicion::compute_layout(out->tree, out->mounted, 1200, 640, ts);
  return out;
}

void BM_PaintRange(benchmark::State& state) {
  vistral_text::TypesetterProsa ts(std::make_unique<plat::text::FixedFontSource>());
  const auto screen = lay_out(ts);
  const Mounted& mounted = screen->mounted;
  const ComputedLayout& layout = *screen->layout;
  const PaintFrame frame{mounted.nodes, layout, std::nullopt, std::nullopt};
  plat::vector::Scene scene;
  render::rango::paint_range(scene, frame, ts, 0, mounted.nodes.size());  // warms the text
  for (auto _ : state) {
    scene.reset();
    render::rango::paint_range(scene, frame, ts, 0, mounted.nodes.size());
    benchmark::DoNotOptimize(scene.encoding().draw_tags.data());
  }
  state.counters["nodes"] = static_cast<double>(mounted.nodes.size());
  state.counters["draws"] = static_cast<double>(scene.encoding().draw_tags.size());
}
BENCHMARK(BM_PaintRange)->Unit(benchmark::kMicrosecond);

// 100 panels of 99 rows each, every row clickable, under one root: 10,001 nodes. The pointer is
// over the last panel, so every panel is visited.
void BM_HitTestClick(benchmark::State& state) {
  std::vector<MountedNode> nodes;
  ComputedLayout layout;
  auto add = [&](Rect r) {
    MountedNode n;
    n.layout_node = nodes.size() + 1;
    layout.insert(n.layout_node, r);
    nodes.push_back(std::move(n));
    return nodes.size() - 1;
  };
  add(Rect{0, 0, 1000, 1000});
  for (int p = 0; p < 100; ++p) {
    const float x = static_cast<float>(p % 10) * 100.f;
    const float y = static_cast<float>(p / 10) * 100.f;
    const std::size_t panel = add(Rect{x, y, 100, 100});
    for (int r = 0; r < 99; ++r) {
      const std::size_t row = add(Rect{x, y + static_cast<float>(r), 100, 1});
      nodes[row].on_click = MsgBox::of(r);
      nodes[row].subtree_end = row + 1;
    }
    nodes[panel].subtree_end = nodes.size();
  }
  nodes[0].subtree_end = nodes.size();
  for (auto _ : state)
    benchmark::DoNotOptimize(render::hit::hit_test_click(nodes, layout, 950.5f, 950.5f));
  state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_HitTestClick)->Unit(benchmark::kMicrosecond);

}  // namespace
