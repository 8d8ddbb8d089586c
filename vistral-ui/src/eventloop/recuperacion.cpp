// Rebuilding the GPU stack after a lost device or a surface that keeps failing. Everything but
// the GPU objects survives: model, trees, caches, input state and the windows themselves.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "vistral_hal/aviso.hpp"
#include "vistral_ui/runtime.hpp"

namespace vistral_ui {

namespace pw = plat::window;

namespace {

// A failed attempt: the flag stays, and the next one waits its turn.
void reintentar_mas_tarde(RuntimeState& s, pw::Instant now) {
  s.gpu_rebuild_pending = true;
  RebuildRetry& r = s.rebuild_retry;
  r.due = now + r.spacing;
  r.spacing = std::min(r.spacing * 2, RebuildRetry::kMax);
  r.requested = false;
}

}  // namespace

void Runtime::rebuild_gpu_after_device_loss(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const pw::Instant now = o_.clock.now();
  // A redraw before the retry is due draws nothing; the idle step asks for the one that runs it.
  if (s.rebuild_retry.due && now < *s.rebuild_retry.due) return;
  s.gpu_rebuild_pending = false;
  std::shared_ptr<pw::Window> window = s.window;
  if (s.surface.has_surface()) s.surface.soltar_vk_surface();

  auto stack = vistral_hal::Hal::recreate_for_window(window, o_.entorno);
  if (!stack) {
    vistral_hal::aviso::escribir(fmt::format(
        "vistral-ui: rebuild de device tras DeviceLost falló: {}; reintento al próximo frame",
        vistral_hal::to_string(stack.error())));
    reintentar_mas_tarde(s, now);
    return;
  }
  auto& [hal, surface] = *stack;
  auto renderer = vistral_raster::Renderer::make(hal);
  if (!renderer) {
    vistral_hal::aviso::escribir(
        fmt::format("vistral-ui: renderer plat-vector no reinicializó tras DeviceLost: {}; "
                    "reintento al próximo frame",
                    vistral_raster::to_string(renderer.error())));
    reintentar_mas_tarde(s, now);
    return;
  }

  s.overlay_compositor = vistral_hal::OverlayCompositor::make(hal.device, o_.entorno->env);
  s.blur = vistral_hal::BlurCompositor::make(hal.device);
  s.color_filter = vistral_hal::ColorFilterCompositor::make(hal.device);
  s.surface = std::move(surface);
  s.renderer = std::move(*renderer);
  s.hal = std::move(hal);
  s.over_scratch.reset();
  s.retained_raster.reset();
  s.rebuild_retry = {};
  s.invalidar_render();
  s.last_frame.reset();
  s.presented.reset();  // the new surface shows nothing yet
  loop.request_redraw(window->id());

  for (SecondaryState& sec : secondaries_) {
    auto nueva = vistral_hal::WindowSurface::make(s.hal, sec.window);
    if (!nueva) {
      vistral_hal::aviso::escribir(
          fmt::format("vistral-ui: no se pudo rehacer la surface de una ventana secundaria tras "
                      "DeviceLost: {}",
                      vistral_hal::to_string(nueva.error())));
      continue;
    }
    sec.surface = std::move(*nueva);
    sec.render_cache.reset();
    loop.request_redraw(sec.window->id());
  }
  vistral_hal::aviso::escribir(
      fmt::format("vistral-ui: stack GPU reconstruido tras DeviceLost "
                  "(device+surface+renderer+compositores+{} secundaria/s).",
                  secondaries_.size()));
}

std::optional<pw::Instant> Runtime::rebuild_deadline(pw::ActiveLoop& loop, pw::Instant now) {
  if (!state_ || !state_->gpu_rebuild_pending) return std::nullopt;
  RebuildRetry& r = state_->rebuild_retry;
  if (!r.due || r.requested) return std::nullopt;
  if (now < *r.due) return r.due;
  // Due: the redraw runs the attempt, which sets the next instant if it fails again.
  r.requested = true;
  loop.request_redraw(state_->window->id());
  return std::nullopt;
}

}  // namespace vistral_ui
