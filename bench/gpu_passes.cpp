// The frame's GPU work on the soft device at 1200 × 640: the busy scene rasterized into the
// frame's texture (goal: under 8 ms), a 64 × 640 strip blurred at σ 3 (under 2 ms), the whole
// frame blurred at σ 3 (under 30 ms) and σ 10 (under 80 ms), the whole-frame overlay (under
// 4 ms) and the whole-frame colour filter (under 6 ms).
#include <benchmark/benchmark.h>

#include "busy_scene.hpp"
#include "plat/gpu/instance.hpp"
#include "plat/sys/diag.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/color_filter.hpp"
#include "vistral_hal/overlay.hpp"
#include "vistral_raster/renderer.hpp"

namespace {

namespace gpu = plat::gpu;
using namespace vistral_hal;

constexpr std::uint32_t kW = 1200, kH = 640;

// A device, a renderer and a frame texture that already holds the busy scene, so the passes work
// on real content. Each benchmark builds its own before its loop, which leaves the setup untimed.
struct Frame {
  Frame() {
    auto adapter = gpu::Instance::create({}).request_adapter({});
    // Asks for everything the adapter can give rather than the default limits.
    auto pair = adapter->request_device({.label = "bench", .required_limits = adapter->limits()});
    hal.adapter = *adapter;
    hal.device = pair->first;
    hal.queue = pair->second;
    plat::sys::CapturedLines quiet;  // the renderer's adapter line
    // The renderer can only be made once `hal` holds its device and queue, hence the optional
    // filled in here. `texture()` below needs the device as well.
    renderer.emplace(std::move(*vistral_raster::Renderer::make(hal)));
    frame = texture();
    (void)renderer->render_to_view(hal, korin_bench::busy_scene(), frame.create_view(), kW, kH,
                                   {0.1f, 0.1f, 0.12f, 1});
  }
  // The usages cover every role here: read by a pass, drawn into, and filled from memory by
  // `write_texture` in the overlay benchmark.
  gpu::Texture texture() const {
    using gpu::TextureUsage;
    return hal.device.create_texture({.label = "frame",
                                      .size = {kW, kH},
                                      .usage = TextureUsage::TextureBinding |
                                               TextureUsage::RenderAttachment |
                                               TextureUsage::CopyDst});
  }
  // Every call has its own encoder and a single submission, so a pass's time includes recording,
  // finishing and submitting.
  template <class Record>
  void run(Record&& record) const {
    auto encoder = hal.device.create_command_encoder("bench");
    record(encoder);
    hal.queue.submit(encoder.finish());
  }

  // Declared first, so it is destroyed last, after the texture and the renderer made from its
  // device.
  Hal hal;
  std::optional<vistral_raster::Renderer> renderer;
  gpu::Texture frame;
};

void BM_RenderBusyScene(benchmark::State& state) {
  Frame f;
  const auto scene = korin_bench::busy_scene();
  const auto view = f.frame.create_view();
  for (auto _ : state) {
    auto done = f.renderer->render_to_view(f.hal, scene, view, kW, kH, {0.1f, 0.1f, 0.12f, 1});
    benchmark::DoNotOptimize(done);
  }
}
BENCHMARK(BM_RenderBusyScene)->Unit(benchmark::kMillisecond);

// The frame is not redrawn between iterations: each blur starts from what the previous one left.
// The rectangle and sigma stay the same throughout.
void blur_bench(benchmark::State& state, Rect rect, float sigma) {
  Frame f;
  auto blur = BlurCompositor::make(f.hal.device);
  const auto view = f.frame.create_view();
  for (auto _ : state)
    f.run([&](auto& e) { blur.blur(f.hal.device, f.hal.queue, e, view, kW, kH, rect, sigma); });
}
void BM_BlurStripSigma3(benchmark::State& state) {
  blur_bench(state, {400, 0, 64, kH}, 3.f);
}
void BM_BlurFrameSigma3(benchmark::State& state) {
  blur_bench(state, {0, 0, kW, kH}, 3.f);
}
void BM_BlurFrameSigma10(benchmark::State& state) {
  blur_bench(state, {0, 0, kW, kH}, 10.f);
}
BENCHMARK(BM_BlurStripSigma3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurFrameSigma3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurFrameSigma10)->Unit(benchmark::kMillisecond);

void BM_OverlayFrame(benchmark::State& state) {
  Frame f;
  // Built with an empty environment, so variables set in the calling shell do not reach it through
  // this argument.
  const auto overlay = OverlayCompositor::make(f.hal.device, plat::sys::Env::of({}));
  // A whole-frame over-layer: half-transparent grey.
  const auto source = f.texture();
  // All four bytes of a pixel are 64, alpha included, about a quarter of 255. Widening `kW` first
  // makes the whole product a `size_t`: 3,072,000 bytes.
  std::vector<std::uint8_t> px(std::size_t{kW} * kH * 4, 64);
  // Rows are tightly packed, 1200 × 4 = 4,800 bytes each; the stride and the row count must match
  // the size of `px`.
  f.hal.queue.write_texture({source}, std::as_bytes(std::span(px)), {0, kW * 4, kH}, {kW, kH});
  const auto target = f.frame.create_view(), from = source.create_view();
  for (auto _ : state)
    f.run([&](auto& e) { overlay.composite(f.hal.device, f.hal.queue, e, target, from); });
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMillisecond);

void BM_ColorFilterFrame(benchmark::State& state) {
  Frame f;
  auto filter = ColorFilterCompositor::make(f.hal.device);
  // Four rows of five: the weights of red, green, blue and alpha, then a constant. White gives a
  // red of 0.393 + 0.769 + 0.189 = 1.351, above full scale; the last row keeps alpha as it is.
  const ColorMatrix sepia{0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                          0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      1, 0};
  const auto view = f.frame.create_view();
  for (auto _ : state)
    f.run([&](auto& e) {
      filter.apply(f.hal.device, f.hal.queue, e, view, kW, kH, {0, 0, kW, kH}, sepia);
    });
}
BENCHMARK(BM_ColorFilterFrame)->Unit(benchmark::kMillisecond);

}  // namespace
