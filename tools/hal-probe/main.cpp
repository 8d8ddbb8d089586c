// hal-probe: opens a window, builds the GPU stack and its window surface as korin does, writes
// four quadrants of distinct colours into the frame (red, green / blue, yellow, top row first),
// presents, and exits. A red-blue swap or an upside-down copy shows at a glance.
//
//   hal-probe [--hold-ms N]   keep the window up N ms, presenting again now and then (for a
//                             screenshot under Xvfb)
#include <SDL.h>
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "plat/window/sdl.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_hal/surface.hpp"

namespace {

using namespace vistral_hal;

constexpr std::uint32_t kWidth = 640, kHeight = 400;

void pintar_cuadrantes(const Hal& hal, const Frame& frame) {
  static constexpr std::array<std::array<std::uint8_t, 4>, 4> kColores = {
      {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
  std::vector<std::uint8_t> px;
  px.reserve(static_cast<std::size_t>(frame.width) * frame.height * 4);
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      const auto& c = kColores[(y * 2 >= frame.height ? 2 : 0) + (x * 2 >= frame.width ? 1 : 0)];
      px.insert(px.end(), c.begin(), c.end());
    }
  }
  hal.queue.write_texture({frame.intermediate_view.texture()}, std::as_bytes(std::span(px)),
                          {0, frame.width * 4, frame.height}, {frame.width, frame.height});
}

bool presentar(WindowSurface& surface, const Hal& hal) {
  auto frame = surface.acquire();
  if (!frame) {
    aviso::escribir("hal-probe: acquire: " + to_string(frame.error()));
    return false;
  }
  pintar_cuadrantes(hal, *frame);
  surface.present(std::move(*frame), hal);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int hold_ms = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--hold-ms" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      std::from_chars(v.data(), v.data() + v.size(), hold_ms);
    } else {
      std::fprintf(stderr, "uso: hal-probe [--hold-ms N]\n");
      return 2;
    }
  }
  auto video = plat::window::Video::open();
  if (!video) {
    aviso::escribir("hal-probe: video: " + video.error());
    return 1;
  }
  auto window = plat::window::SdlWindow::create(*video, {"hal-probe", {kWidth, kHeight}});
  if (!window) {
    aviso::escribir("hal-probe: create window: " + window.error());
    return 1;
  }
  (*window)->show();
  auto hal = Hal::new_con_display(*window);
  if (!hal) {
    aviso::escribir("hal-probe: hal: " + to_string(hal.error()));
    return 1;
  }
  auto surface = WindowSurface::make(*hal, *window);
  if (!surface) {
    aviso::escribir("hal-probe: surface: " + to_string(surface.error()));
    return 1;
  }
  if (!presentar(*surface, *hal)) return 1;
  std::printf("hal-probe: %ux%u presentado con %s · %s (%s)\n", surface->config().width,
              surface->config().height, std::string(name(hal->adapter.info().backend)).c_str(),
              hal->adapter.info().name.c_str(),
              std::string(name(hal->adapter.info().device_type)).c_str());
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold_ms);
  while (std::chrono::steady_clock::now() < until) {
    SDL_PumpEvents();
    const auto size = (*window)->pixel_size();
    surface->resize(size.width, size.height);
    presentar(*surface, *hal);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
