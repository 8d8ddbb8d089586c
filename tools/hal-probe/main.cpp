// hal-probe: opens a window, builds the GPU stack and its window surface as korin does, writes
// four quadrants of distinct colours into the frame (red, green / blue, yellow, top row first),
// lays a small scene from the renderer over the middle with the overlay pass, blurs the left
// half of its card, presents, and exits. A red-blue swap or an upside-down copy shows at a
// glance; the corners keep the plain quadrant colours.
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
#include <utility>
#include <vector>

#include "plat/vector/geometry.hpp"
#include "plat/window/sdl.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_hal/blur.hpp"
#include "vistral_hal/overlay.hpp"
#include "vistral_hal/surface.hpp"
#include "vistral_raster/renderer.hpp"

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
  const plat::gpu::Texture& t = frame.intermediate_view.texture();
  if (t.format() == plat::gpu::TextureFormat::Bgra8Unorm)
    for (std::size_t i = 0; i < px.size(); i += 4)
      std::swap(px[i], px[i + 2]);
  hal.queue.write_texture({t}, std::as_bytes(std::span(px)), {0, frame.width * 4, frame.height},
                          {frame.width, frame.height});
}

namespace vec = plat::vector;

constexpr std::uint32_t kEscenaW = 320, kEscenaH = 200;

// Stripes under a light card with a red disc and a dark frame.
vec::Scene escena() {
  vec::Scene s;
  for (int i = 0; i < 16; ++i) {
    const float t = static_cast<float>(i) / 15.f;
    s.fill(vec::FillRule::NonZero, {}, vec::Color{t, 0.3f, 1.f - t, 1.f}, std::nullopt,
           vec::rect_path({20.0 * i, 0, 20.0 * i + 12, kEscenaH}));
  }
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0.95f, 0.93f, 0.88f, 0.9f}, std::nullopt,
         vec::RoundedRect::make({60, 40, 260, 160}, 16).to_path());
  s.fill(vec::FillRule::NonZero, {}, vec::Color{0.8f, 0.1f, 0.1f, 1.f}, std::nullopt,
         vec::Ellipse{{115, 100}, {30, 30}}.to_path());
  s.stroke({.width = 5}, {}, vec::Color{0.1f, 0.1f, 0.4f, 1.f}, std::nullopt,
           vec::rect_path({165, 70, 235, 130}));
  return s;
}

struct Pases {
  vistral_raster::Renderer renderer;
  OverlayCompositor overlay;
  BlurCompositor blur;
  plat::gpu::Texture escena;
};

bool presentar(WindowSurface& surface, const Hal& hal, Pases& p) {
  auto frame = surface.acquire();
  if (!frame) {
    aviso::escribir("hal-probe: acquire: " + to_string(frame.error()));
    return false;
  }
  pintar_cuadrantes(hal, *frame);
  if (auto r = p.renderer.render_to_view(hal, escena(), p.escena.create_view(), kEscenaW, kEscenaH,
                                         {0, 0, 0, 0});
      !r) {
    aviso::escribir("hal-probe: render: " + vistral_raster::to_string(r.error()));
  }
  // The scene goes over the middle; then the left half of its card is blurred in the frame.
  const float x = static_cast<float>(frame->width - kEscenaW) / 2.f;
  const float y = static_cast<float>(frame->height - kEscenaH) / 2.f;
  auto encoder = hal.device.create_command_encoder("hal-probe");
  p.overlay.composite_rect(hal.device, hal.queue, encoder, frame->intermediate_view,
                           p.escena.create_view(), {x, y, kEscenaW, kEscenaH}, frame->width,
                           frame->height);
  p.blur.blur(hal.device, hal.queue, encoder, frame->intermediate_view, frame->width, frame->height,
              {x + 60, y + 40, 100, 120}, 4.f);
  hal.queue.submit(encoder.finish());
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
  auto renderer = vistral_raster::Renderer::make(*hal);
  if (!renderer) {
    aviso::escribir("hal-probe: renderer: " + vistral_raster::to_string(renderer.error()));
    return 1;
  }
  using plat::gpu::TextureUsage;
  Pases pases{
      std::move(*renderer), OverlayCompositor::make(hal->device), BlurCompositor::make(hal->device),
      hal->device.create_texture({.label = "hal-probe-escena",
                                  .size = {kEscenaW, kEscenaH},
                                  .usage = TextureUsage::TextureBinding | TextureUsage::CopyDst})};
  if (!presentar(*surface, *hal, pases)) return 1;
  std::printf("hal-probe: %ux%u presentado con %s · %s (%s)\n", surface->config().width,
              surface->config().height, std::string(name(hal->adapter.info().backend)).c_str(),
              hal->adapter.info().name.c_str(),
              std::string(name(hal->adapter.info().device_type)).c_str());
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold_ms);
  while (std::chrono::steady_clock::now() < until) {
    SDL_PumpEvents();
    const auto size = (*window)->pixel_size();
    surface->resize(size.width, size.height);
    presentar(*surface, *hal, pases);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
