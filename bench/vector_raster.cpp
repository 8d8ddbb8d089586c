// Rasterizing a frame-sized scene: a few hundred rectangles, paths and text-sized glyph runs
// at 1200 × 640. Goal: well under 8 ms per frame. Drawn again in place unchanged: next to nothing.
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

// The same scene again into pixels that hold it: what finding that no tile changed costs (the
// objects' boxes and hashes, the tiles' hashes), against a whole frame above.
void BM_RedrawAnUnchangedFrameInPlace(benchmark::State& state) {
  const Scene scene = korin_bench::busy_scene();
  Rasterizer r;
  TileGrid grid;
  std::vector<std::byte> pixels(std::size_t{1200} * 640 * 4);
  const Color base{0.1f, 0.1f, 0.12f, 1};
  auto done = r.render_native(scene, 1200, 640, base, pixels, 1200 * 4, {&grid});
  for (auto _ : state) {
    done = r.render_native(scene, 1200, 640, base, pixels, 1200 * 4, {&grid});
    benchmark::DoNotOptimize(done);
  }
  state.counters["tiles_drawn"] = r.last_damage().tiles_drawn;
}
BENCHMARK(BM_RedrawAnUnchangedFrameInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
