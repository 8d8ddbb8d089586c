// Rasterizing a frame-sized scene: a few hundred rectangles, paths and text-sized glyph runs
// at 1200 × 640. Goal: well under 8 ms per frame.
#include <benchmark/benchmark.h>

#include "busy_scene.hpp"
#include "plat/vector/raster.hpp"

namespace {

using namespace plat::vector;

void BM_RasterizeFrame(benchmark::State& state) {
  const Scene scene = korin_bench::busy_scene();
  Rasterizer r;
  Pixmap frame;
  for (auto _ : state) {
    auto done = r.render_into(scene, 1200, 640, Color{0.1f, 0.1f, 0.12f, 1}, frame);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(frame.data.data());
  }
}
BENCHMARK(BM_RasterizeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
