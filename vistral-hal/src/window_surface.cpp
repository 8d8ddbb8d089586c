/*
 * Manages the surface of a window whose shared ownership it keeps, so the surface can be made
 * again from the window itself. acquire hands out a surface texture with the two intermediate
 * views, and present blits the main one and shows it unless the device has been lost. Two pieces
 * of state steer recovery: lost_, set by present, and surface_, which is empty after a failed
 * rebuild or an explicit release; either makes acquire answer DeviceLost. The caller then goes to
 * Hal::recreate_for_window, which builds a new instance, adapter, device and surface together.
 */
#include <fmt/format.h>

#include "vistral_hal/aviso.hpp"
#include "vistral_hal/surface.hpp"

namespace vistral_hal {

using plat::gpu::SurfaceStatus;

std::string to_string(const SurfaceError& error) {
  switch (error.kind) {
    case SurfaceError::Kind::Lost:
      return "surface lost";
    case SurfaceError::Kind::Outdated:
      return "surface outdated";
    case SurfaceError::Kind::OutOfMemory:
      return "surface out of memory";
    case SurfaceError::Kind::Timeout:
      return "surface timeout";
    case SurfaceError::Kind::Occluded:
      return "ventana tapada (no es falla: saltear el cuadro)";
    case SurfaceError::Kind::DeviceLost:
      return "device lost (full GPU-stack rebuild required)";
    case SurfaceError::Kind::Other:
      break;
  }
  return "surface error: " + error.text;
}

// The table is indexed by the enum's value, so its entries must stay in the order of Kind; a new
// kind needs a name at the same position. Only Other carries its text, quoted and escaped:
// Other("Validation").
std::string debug(const SurfaceError& error) {
  static constexpr std::string_view kNames[] = {"Lost",     "Outdated",   "OutOfMemory", "Timeout",
                                                "Occluded", "DeviceLost", "Other"};
  const auto n = std::string(kNames[static_cast<std::size_t>(error.kind)]);
  if (error.kind != SurfaceError::Kind::Other) return n;
  std::string q = "\"";
  for (char c : error.text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return n + "(" + q + "\")";
}

namespace {

constexpr SurfaceError kDeviceLost{SurfaceError::Kind::DeviceLost, {}};

std::uint32_t al_menos_1(std::uint32_t v) {
  return v == 0 ? 1 : v;
}

}  // namespace

// Creates the surface from the Hal's own instance, then leaves the rest to from_surface, which
// recreate_for_window also uses with a surface it already has.
std::expected<WindowSurface, HalError> WindowSurface::make(
    const Hal& hal, std::shared_ptr<plat::window::Window> window) {
  auto surface = hal.instance.create_surface(window);
  if (!surface) return std::unexpected(HalError::create_surface(surface.error().message));
  return from_surface(hal, std::move(window), std::move(*surface));
}

std::expected<WindowSurface, HalError> WindowSurface::from_surface(
    const Hal& hal, std::shared_ptr<plat::window::Window> window, plat::gpu::Surface surface) {
  const auto environment = hal.environment ? hal.environment : process_environment();
  // The starting size comes from the window in pixels. A minimised window may report zero, which
  // is raised to 1 below.
  const auto size = window->pixel_size();
  const auto caps = surface.capabilities(hal.adapter);
  const auto format = formato_de_swapchain(environment->env, caps.formats, "ventana");
  if (!format)
    return std::unexpected(HalError::create_surface("la surface no ofrece ningún formato"));
  // Checked here because front() below would be undefined on an empty list.
  if (caps.alpha_modes.empty())
    return std::unexpected(HalError::create_surface("la surface no ofrece ningún modo alfa"));
  WindowSurface w;
  w.config_ = {.usage = plat::gpu::TextureUsage::RenderAttachment,
               .format = *format,
               .width = al_menos_1(size.width),
               .height = al_menos_1(size.height),
               .present_mode = choose_present_mode(environment->env, caps.present_modes),
               .desired_maximum_frame_latency = 2,
               .alpha_mode = caps.alpha_modes.front()};
  // Configuring comes before creating the textures and moving the surface, so an early error
  // return leaves nothing half built.
  if (auto error = configure_checked(hal.device, surface, w.config_))
    return std::unexpected(HalError::create_surface(std::move(*error)));
  auto main = create_intermediate(hal.device, w.config_.width, w.config_.height);
  auto overlay = create_intermediate(hal.device, w.config_.width, w.config_.height);
  w.surface_ = std::move(surface);
  w.intermediate_ = std::move(main.texture);
  w.intermediate_view_ = std::move(main.view);
  w.overlay_ = std::move(overlay.texture);
  w.overlay_view_ = std::move(overlay.view);
  w.blitter_ = plat::gpu::TextureBlitter::make(hal.device, *format);
  w.window_ = std::move(window);
  w.device_ = hal.device;
  w.instance_ = hal.instance;
  // The flag is shared with the device's loss callback, which is how present learns of a loss
  // without asking the device.
  w.device_lost_ = hal.device_lost;
  w.environment_ = environment;
  return w;
}

// Builds the new textures before touching any member, so a failed allocation leaves the old size,
// configuration and textures working together.
void WindowSurface::resize(std::uint32_t width, std::uint32_t height) {
  // A rebuild may be pending: there is nothing to resize until it is done.
  if (!surface_) return;
  width = al_menos_1(width);
  height = al_menos_1(height);
  if (width == config_.width && height == config_.height) return;
  auto main = create_intermediate_checked(device_, width, height);
  // If the first texture failed, its error is copied instead of trying a second; the message below
  // then reports whichever of the two failed.
  auto overlay = main ? create_intermediate_checked(device_, width, height) : main;
  if (!main || !overlay) {
    aviso::escribir(fmt::format(
        "vistral-hal: no se pudo crear la textura intermedia {}x{} ({}); me quedo en {}x{}", width,
        height, !main ? main.error() : overlay.error(), config_.width, config_.height));
    return;
  }
  config_.width = width;
  config_.height = height;
  // A refusal here is only logged. Size and textures move on together, and the next acquire can
  // reconfigure with the stored values if the surface reports itself outdated or lost.
  if (auto error = configure_checked(device_, *surface_, config_))
    aviso::escribir("vistral-hal: configure en resize falló (surface perdida?): " + *error);
  intermediate_ = std::move(main->texture);
  intermediate_view_ = std::move(main->view);
  overlay_ = std::move(overlay->texture);
  overlay_view_ = std::move(overlay->view);
}

std::expected<Frame, SurfaceError> WindowSurface::acquire() {
  // Covers a loss noted by present and a surface that was released or could not be rebuilt. It
  // also protects the dereferences of surface_ below.
  if (lost_ || !surface_) return std::unexpected(kDeviceLost);
  if (environment_->loss_simulation && environment_->loss_simulation->trip())
    return std::unexpected(kDeviceLost);
  auto current = surface_->current_texture();
  const SurfaceStatus first = current.status;
  if (first == SurfaceStatus::Outdated || first == SurfaceStatus::Lost) {
    // Reconfiguring is tried first; when it works, the existing surface is kept and the code goes
    // straight to the second request for a texture.
    if (auto a = configure_checked(device_, *surface_, config_)) {
      // The old surface is released before another is created for the same window. From here until
      // the new one is stored surface_ is empty, and a failure leaves it so: resize then does
      // nothing and acquire keeps answering DeviceLost.
      surface_.reset();
      std::optional<std::string> b;
      auto nueva = instance_.create_surface(window_);
      if (!nueva) {
        b = "create_surface: " + nueva.error().message;
      } else {
        // Either step, creating or configuring, leaves its error in b, so one check covers both.
        b = configure_checked(device_, *nueva, config_);
      }
      if (b) {
        aviso::escribir(fmt::format(
            "vistral-hal: reconfigurar tras {} falló ({}); recrear también falló ({}) → DeviceLost",
            name(first), *a, *b));
        return std::unexpected(kDeviceLost);
      }
      // Stored only once configured, so a surface found in surface_ has been through
      // configure_checked at least once.
      surface_ = std::move(*nueva);
      aviso::escribir(fmt::format(
          "vistral-hal: WindowSurface RECREADA tras {} (reconfigure falló: {})", name(first), *a));
    }
    // A second Outdated or Lost ends the attempts. Any other status goes on to the switch, so a
    // Timeout after the repair is still reported as a Timeout and costs the caller one frame, not
    // a rebuild.
    current = surface_->current_texture();
    if (current.status == SurfaceStatus::Outdated || current.status == SurfaceStatus::Lost)
      return std::unexpected(kDeviceLost);
  }
  switch (current.status) {
    case SurfaceStatus::Success:
    case SurfaceStatus::Suboptimal:
      break;
    case SurfaceStatus::Timeout:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Timeout, {}});
    case SurfaceStatus::Occluded:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Occluded, {}});
    // Outdated and Lost were dealt with above, so what arrives here is a validation failure.
    default:
      return std::unexpected(SurfaceError{SurfaceError::Kind::Other, "Validation"});
  }
  // The view is made before current is moved into the frame. The frame keeps the texture, which
  // present needs, along with the size its intermediate views were created with.
  auto view = current.texture.create_view();
  return Frame{std::move(current), std::move(view), intermediate_view_,
               overlay_view_,      config_.width,   config_.height};
}

// Takes the frame by value, so its surface texture is given up on return, whether or not it was
// shown.
void WindowSurface::present(Frame frame, const Hal& hal) {
  auto encoder = hal.device.create_command_encoder("vistral-blit");
  blitter_->copy(hal.device, encoder, frame.intermediate_view, frame.surface_view);
  hal.queue.submit(encoder.finish());
  // This surface's own device: a rebuilt stack presents whatever an old device reports.
  if (device_lost_ && device_lost_->load()) {
    // Checked after the submit, so a loss already reported by then stops this frame. Setting lost_
    // makes the next acquire fail at once, without asking the surface.
    lost_ = true;
    aviso::escribir(
        "vistral-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire");
    return;
  }
  frame.surface_texture.present();
}

// Lets go of the surface while the window, device and textures stay. Afterwards resize returns
// early and acquire reports DeviceLost, so this object needs replacing before it can draw again.
void WindowSurface::soltar_vk_surface() {
  surface_.reset();
}

}  // namespace vistral_hal

namespace vistral_hal {

// Rebuilds everything from the window up. Unlike new_con_display, it creates the surface before
// asking for an adapter, so that the adapter is chosen to be compatible with that surface.
std::expected<std::pair<Hal, WindowSurface>, HalError> Hal::recreate_for_window(
    const std::shared_ptr<plat::window::Window>& window,
    std::shared_ptr<const Environment> environment) {
  using plat::gpu::Backends;
  const auto pedido = backend_override(environment->env);
  auto instance = instancia_con(*environment, pedido.value_or(Backends::Primary), *window);
  auto surface = instance.create_surface(window);
  if (!surface) return std::unexpected(HalError::create_surface(surface.error().message));
  auto adapter =
      instance.request_adapter({power_preference_override(environment->env), false, &*surface});
  if (!adapter) {
    // As in new_con_display, an explicitly requested backend rules out the second attempt.
    if (pedido) return std::unexpected(HalError::no_adapter());
    auto second = instancia_con(*environment, Backends::All, *window);
    // A surface belongs to the instance that created it, so the wider instance needs one of its
    // own to search with.
    auto second_surface = second.create_surface(window);
    if (!second_surface)
      return std::unexpected(HalError::create_surface(second_surface.error().message));
    adapter = second.request_adapter(
        {power_preference_override(environment->env), false, &*second_surface});
    if (!adapter) return std::unexpected(HalError::no_adapter());
    // Instance and surface are replaced together; mixing the first surface with the second
    // instance's adapter would pair objects from different instances.
    instance = std::move(second);
    surface = std::move(second_surface);
  }
  auto hal = hal_for_adapter(*environment, std::move(instance), std::move(*adapter));
  if (!hal) return std::unexpected(hal.error());
  // Set before from_surface, which reads the environment from the Hal and would otherwise use the
  // process-wide one for its format and present mode.
  hal->environment = std::move(environment);
  auto ws = WindowSurface::from_surface(*hal, window, std::move(*surface));
  if (!ws) return std::unexpected(ws.error());
  return std::pair{std::move(*hal), std::move(*ws)};
}

}  // namespace vistral_hal
