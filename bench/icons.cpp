// Icons are built and stroked afresh every frame, nothing cached: one path of at most 75 elements
// and one stroke command per icon.
#include <benchmark/benchmark.h>

#include "plat/vector/scene.hpp"
#include "vistral_icons/icon.hpp"

namespace {

using vistral_icons::Icon;

// `palette`, the longest drawing.
void BM_PaintLongestIcon(benchmark::State& state) {
  plat::vector::Scene scene;
  for (auto _ : state) {
    scene.reset();
    vistral_icons::paint_icon(scene, {0.f, 0.f, 18.f, 18.f}, Icon::palette, {1.f, 1.f, 1.f, 1.f},
                              1.9f);
    benchmark::DoNotOptimize(scene.encoding().path_data.data());
  }
}
BENCHMARK(BM_PaintLongestIcon);

// Every icon once, as a screen full of icons would.
void BM_BuildEveryPath(benchmark::State& state) {
  for (auto _ : state)
    for (std::size_t v = 0; v < Icon::kCount; ++v)
      benchmark::DoNotOptimize(Icon::from_value(v)->path());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Icon::kCount));
}
BENCHMARK(BM_BuildEveryPath);

// A context-menu glyph with its emoji selector.
void BM_FromGlyph(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Icon::from_glyph(" \u2699\uFE0F "));
}
BENCHMARK(BM_FromGlyph);

}  // namespace
