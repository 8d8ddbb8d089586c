/*
 * Brings up the GPU stack: it chooses an adapter, opens a device on it and returns both, with the
 * instance and queue, in a Hal. Hal::new_con_display reads the environment overrides, creates an
 * instance for the display and asks it for an adapter, with a wider second try when no backend was
 * requested. The result goes to hal_for_adapter, which requests the device and installs the error
 * callbacks before anything else can use it. The loss flag set by one callback travels in the Hal,
 * and failures come back as HalError values.
 */
#include "vistral_hal/hal.hpp"

#include <fmt/format.h>

#include <bit>

#include "vistral_hal/aviso.hpp"

namespace vistral_hal {

using plat::gpu::Backends;

namespace {

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b"; other characters,
// newlines included, pass unchanged.
std::string quoted_debug(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string to_string(const HalError& error) {
  switch (error.kind) {
    case HalError::Kind::NoAdapter:
      return "no GPU adapter available";
    case HalError::Kind::RequestDevice:
      return "request_device failed: " + error.text;
    case HalError::Kind::CreateSurface:
      break;
  }
  return "create_surface failed: " + error.text;
}

std::string debug(const HalError& error) {
  switch (error.kind) {
    case HalError::Kind::NoAdapter:
      return "NoAdapter";
    case HalError::Kind::RequestDevice:
      return "RequestDevice(" + quoted_debug(error.text) + ")";
    case HalError::Kind::CreateSurface:
      break;
  }
  return "CreateSurface(" + quoted_debug(error.text) + ")";
}

plat::gpu::Instance instancia_con(const Environment& environment, Backends backends,
                                  const plat::window::Window& display) {
  return environment.create_instance(
      {.backends = backends, .display = display.raw_display_handle()});
}

plat::gpu::Instance instancia(const Environment& environment, Backends backends) {
  return environment.create_instance({.backends = backends});
}

// The 2D size is the largest power of two not above what the adapter offers: 20000 gives 16384,
// while 16384 stays as it is.
plat::gpu::Limits limites_para(const plat::gpu::Adapter& adapter) {
  const plat::gpu::Limits& offered = adapter.limits();
  plat::gpu::Limits l;  // WebGPU's defaults, whatever the adapter could do beyond them
  l.max_texture_dimension_1d = offered.max_texture_dimension_1d;
  l.max_texture_dimension_2d = std::bit_floor(offered.max_texture_dimension_2d);
  l.max_texture_dimension_3d = offered.max_texture_dimension_3d;
  return l;
}

DeviceLostFlag instalar_handler_errores(const plat::gpu::Device& device) {
  auto perdido = std::make_shared<std::atomic<bool>>(false);
  // Capturing the shared_ptr by value keeps the flag alive for as long as the callback or a
  // returned copy exists.
  device.on_device_lost([perdido](plat::gpu::DeviceLostReason reason, std::string_view message) {
    perdido->store(true);  // before the line, which may not get written
    aviso::escribir(fmt::format("vistral-hal: DEVICE PERDIDO ({}): {}", name(reason), message));
  });
  // These errors are logged and leave the loss flag alone, so rendering goes on after one.
  device.on_uncaptured_error([](const plat::gpu::Error& error) {
    aviso::escribir(fmt::format("vistral-hal: error gpu no capturado (no fatal, ignorado): {}",
                                to_string(error)));
  });
  return perdido;
}

std::expected<Hal, HalError> hal_for_adapter(const Environment& environment,
                                             plat::gpu::Instance instance,
                                             plat::gpu::Adapter adapter) {
  // The limits and memory hint are read from the adapter here, so this must run before the adapter
  // is moved into the Hal.
  auto pair = adapter.request_device(
      {.label = "vistral-hal-device",
       .required_limits = limites_para(adapter),
       .memory_hints = resolver_memory_hint(environment.env, adapter.info())});
  if (!pair) return std::unexpected(HalError::request_device(pair.error().message));
  auto perdido = instalar_handler_errores(pair->first);
  // The environment stays null at this point; new_con_display and recreate_for_window fill it in
  // once this has succeeded.
  return Hal{std::move(instance),     std::move(adapter), std::move(pair->first),
             std::move(pair->second), std::move(perdido), nullptr};
}

std::expected<Hal, HalError> Hal::new_con_display(
    const std::shared_ptr<plat::window::Window>& display, const plat::gpu::Surface* compatible,
    std::shared_ptr<const Environment> environment) {
  const auto power = power_preference_override(environment->env);
  const auto pedido = backend_override(environment->env);
  const plat::gpu::RequestAdapterOptions options{power, false, compatible};
  auto instance = instancia_con(*environment, pedido.value_or(Backends::Primary), *display);
  auto adapter = instance.request_adapter(options);
  if (!adapter) {
    // A backend asked for explicitly gets no substitute: its failure is final. Without a request,
    // Primary is tried first and then All, on a new instance.
    if (pedido) return std::unexpected(HalError::no_adapter());
    instance = instancia_con(*environment, Backends::All, *display);
    adapter = instance.request_adapter(options);
    if (!adapter) return std::unexpected(HalError::no_adapter());
  }
  auto hal = hal_for_adapter(*environment, std::move(instance), std::move(*adapter));
  // The pointer is moved last because the calls above still dereference it.
  if (hal) hal->environment = std::move(environment);
  return hal;
}

}  // namespace vistral_hal
