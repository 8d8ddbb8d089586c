// Presenting a 1200 × 640 frame: the blit of the intermediate onto the window surface's image
// and the copy into the window (SDL's dummy driver, so no display is needed). Goal: under 1.5 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "plat/window/sdl.hpp"
#include "vistral_hal/surface.hpp"

namespace {

using namespace vistral_hal;

void BM_PresentFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  // A refused display (SDL_VIDEODRIVER naming an unreachable one) ends with SDL's reason.
  auto video = plat::window::Video::open();
  if (!video) return state.SkipWithError(("no video: " + video.error()).c_str());
  auto window = plat::window::SdlWindow::create(*video, {"bench", {1200, 640}});
  if (!window) return state.SkipWithError(("no window: " + window.error()).c_str());
  (*window)->show();
  auto hal = Hal::new_con_display(*window);
  if (!hal) return state.SkipWithError("no GPU stack");
  auto surface = WindowSurface::make(*hal, *window);
  if (!surface) return state.SkipWithError("no surface");
  for (auto _ : state) {
    auto frame = surface->acquire();
    if (!frame) return state.SkipWithError("acquire failed");
    surface->present(std::move(*frame), *hal);
  }
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
