/*
 * Drives a presentable surface built on raw window and display handles. Drawing goes to two
 * intermediate textures, main and overlay, and present blits the main one to the surface.
 * from_surface configures the surface and stores the configuration, which resize and acquire apply
 * again when the size changes or the surface goes stale. If that fails, recreate makes a new
 * surface from the stored handles. The usual order is acquire, draw into the frame's views,
 * present; a DeviceLost from acquire means recovery at this level is exhausted or a simulated loss
 * was triggered.
 */
#include "vistral_hal/raw_surface.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "vistral_hal/aviso.hpp"

namespace vistral_hal {

using plat::gpu::CompositeAlphaMode;
using plat::gpu::SurfaceStatus;

namespace {

// Zero-sized surfaces and textures are not valid in WebGPU, so a collapsed layer is kept at one
// pixel.
std::uint32_t uno_si_cero(std::uint32_t v) {
  return v == 0 ? 1 : v;
}

// Translucent first: a layer over someone else's window should let it show through.
CompositeAlphaMode alfa_para_capa(const std::vector<CompositeAlphaMode>& modes) {
  // The order of this list decides, not the order the surface reports: given Opaque and Inherit,
  // the result is Inherit. If none of the four is offered, the surface's first mode is used.
  for (const auto m : {CompositeAlphaMode::PreMultiplied, CompositeAlphaMode::PostMultiplied,
                       CompositeAlphaMode::Inherit, CompositeAlphaMode::Auto})
    if (std::find(modes.begin(), modes.end(), m) != modes.end()) return m;
  return modes.empty() ? CompositeAlphaMode::Auto : modes.front();
}

}  // namespace

std::expected<RawSurface, HalError> RawSurface::from_surface(
    const Hal& hal, plat::gpu::Surface surface, plat::window::RawDisplayHandle display,
    plat::window::RawWindowHandle window, std::uint32_t width, std::uint32_t height) {
  // A Hal straight from hal_for_adapter carries no environment, so the process-wide one stands in.
  const auto environment = hal.environment ? hal.environment : process_environment();
  const auto caps = surface.capabilities(hal.adapter);
  const auto& info = hal.adapter.info();
  const auto format = formato_de_swapchain(environment->env, caps.formats, "layer");
  if (!format)
    return std::unexpected(HalError::create_surface(fmt::format(
        "la superficie no expone formatos (adapter {}/{}): el compositor no la soporta por {} WSI",
        name(info.backend), name(info.device_type), name(info.backend))));
  RawSurface r;
  r.config_ = {.usage = plat::gpu::TextureUsage::RenderAttachment,
               .format = *format,
               .width = uno_si_cero(width),
               .height = uno_si_cero(height),
               .present_mode = choose_present_mode(environment->env, caps.present_modes),
               .desired_maximum_frame_latency = 2,
               .alpha_mode = alfa_para_capa(caps.alpha_modes)};
  // The surface is configured while still a local, so a refusal returns an error before any
  // texture is made.
  if (auto error = configure_checked(hal.device, surface, r.config_))
    return std::unexpected(HalError::create_surface(std::move(*error)));
  // Sized from the configuration, not the parameters, so that a zero already raised to 1 applies
  // here too.
  auto main = create_intermediate(hal.device, r.config_.width, r.config_.height);
  auto overlay = create_intermediate(hal.device, r.config_.width, r.config_.height);
  r.surface_ = std::move(surface);
  r.intermediate_ = std::move(main.texture);
  r.intermediate_view_ = std::move(main.view);
  r.overlay_ = std::move(overlay.texture);
  r.overlay_view_ = std::move(overlay.view);
  r.blitter_ = plat::gpu::TextureBlitter::make(hal.device, *format);
  r.device_ = hal.device;
  r.instance_ = hal.instance;
  // recreate needs both handles later. No owning window is passed in, so the window's lifetime is
  // up to the caller.
  r.window_handle_ = window;
  r.display_handle_ = display;
  r.environment_ = environment;
  return r;
}

// Returns an error text, or nullopt on success. The new surface replaces the old one only after it
// has been configured, so surface_ and config_ are unchanged by a failure.
std::optional<std::string> RawSurface::recreate() {
  auto nueva = instance_.create_surface(plat::gpu::RawHandles{display_handle_, window_handle_});
  if (!nueva) return "create_surface desde handles crudos: " + nueva.error().message;
  if (auto error = configure_checked(device_, *nueva, config_)) return error;
  surface_ = std::move(*nueva);
  return std::nullopt;
}

void RawSurface::resize(std::uint32_t width, std::uint32_t height) {
  width = uno_si_cero(width);
  height = uno_si_cero(height);
  // Compared after raising zeros to 1, so resizing a 1x1 layer to 0x0 does nothing.
  if (width == config_.width && height == config_.height) return;
  config_.width = width;
  config_.height = height;
  // The configuration already has the new size, so recreate uses it as well. Even if both attempts
  // fail, the textures below follow that size and the next acquire gets to deal with the surface.
  if (auto a = configure_checked(device_, surface_, config_)) {
    if (auto b = recreate())
      aviso::escribir(fmt::format(
          "vistral-hal: configure en resize falló ({}); recrear también falló ({})", *a, *b));
    else
      aviso::escribir(
          fmt::format("vistral-hal: surface RECREADA en resize (reconfigure falló: {})", *a));
  }
  auto main = create_intermediate(device_, width, height);
  auto overlay = create_intermediate(device_, width, height);
  intermediate_ = std::move(main.texture);
  intermediate_view_ = std::move(main.view);
  overlay_ = std::move(overlay.texture);
  overlay_view_ = std::move(overlay.view);
}

// Gets the next surface texture and pairs it with the intermediate views and current size. Timeout
// and Occluded go back to the caller without any repair; only Outdated and Lost lead to
// reconfiguring.
std::expected<Frame, SurfaceError> RawSurface::acquire() {
  const SurfaceError device_lost{SurfaceError::Kind::DeviceLost, {}};
  // A simulated loss is reported before the surface is touched, so no texture is acquired and then
  // dropped.
  if (environment_->loss_simulation && environment_->loss_simulation->trip())
    return std::unexpected(device_lost);
  auto current = surface_.current_texture();
  switch (current.status) {
    case SurfaceStatus::Success:
    case SurfaceStatus::Suboptimal:
      break;
    case SurfaceStatus::Timeout:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Timeout, {}});
    case SurfaceStatus::Occluded:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Occluded, {}});
    case SurfaceStatus::Validation:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Other, "Validation"});
    case SurfaceStatus::Outdated:
    case SurfaceStatus::Lost: {
      const auto outcome = name(current.status);
      // Cheapest repair first: apply the stored configuration again, and only if that is refused
      // build a new surface. DeviceLost is returned when both fail.
      if (auto a = configure_checked(device_, surface_, config_)) {
        if (auto b = recreate()) {
          aviso::escribir(
              fmt::format("vistral-hal: reconfigurar tras {} falló ({}); recrear también falló "
                          "({}) → DeviceLost",
                          outcome, *a, *b));
          return std::unexpected(device_lost);
        }
        aviso::escribir(fmt::format("vistral-hal: surface RECREADA tras {} (reconfigure falló: {})",
                                    outcome, *a));
      }
      // One retry, not a loop: a surface that still gives no usable texture is reported as
      // DeviceLost, even if this second status is Timeout.
      current = surface_.current_texture();
      if (current.status != SurfaceStatus::Success && current.status != SurfaceStatus::Suboptimal)
        return std::unexpected(device_lost);
      break;
    }
  }
  auto view = current.texture.create_view();
  return Frame{std::move(current), std::move(view), intermediate_view_,
               overlay_view_,      config_.width,   config_.height};
}

void RawSurface::present(Frame frame, const Hal& hal) {
  auto encoder = hal.device.create_command_encoder("vistral-blit-raw");
  blitter_->copy(hal.device, encoder, frame.intermediate_view, frame.surface_view);
  // The blit has to be submitted before present, or the surface texture would be shown without
  // this frame's image.
  hal.queue.submit(encoder.finish());
  frame.surface_texture.present();
}

}  // namespace vistral_hal
