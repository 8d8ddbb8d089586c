// The GPU stack every window of the process draws with: instance, adapter, device and queue,
// built with the environment's overrides, with the device's error and loss handlers installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "plat/gpu/instance.hpp"
#include "plat/window/window.hpp"
#include "vistral_hal/entorno.hpp"

namespace vistral_hal {

class WindowSurface;

struct HalError {
  enum class Kind : std::uint8_t { NoAdapter, RequestDevice, CreateSurface };
  Kind kind = Kind::NoAdapter;
  std::string text;  // what the device request or the surface creation answered

  static HalError no_adapter() { return {Kind::NoAdapter, {}}; }
  static HalError request_device(std::string t) { return {Kind::RequestDevice, std::move(t)}; }
  static HalError create_surface(std::string t) { return {Kind::CreateSurface, std::move(t)}; }
  bool operator==(const HalError&) const = default;
};
// "no GPU adapter available", "request_device failed: {}", "create_surface failed: {}".
std::string to_string(const HalError& error);
// NoAdapter, RequestDevice("…"), CreateSurface("…").
std::string debug(const HalError& error);

// Set by the device-lost handler of one device; read by the surfaces made with that device, so
// a late report from a dropped device never marks a stack rebuilt since.
using DeviceLostFlag = std::shared_ptr<std::atomic<bool>>;

struct Hal {
  plat::gpu::Instance instance;
  plat::gpu::Adapter adapter;
  plat::gpu::Device device;
  plat::gpu::Queue queue;
  DeviceLostFlag device_lost;
  std::shared_ptr<const Environment> environment;

  // Builds the stack for the display of `display`; an adapter able to present to `compatible`
  // when one is given. With nothing asked for in VISTRAL_GPU_BACKEND and no adapter among the
  // primary back ends, it tries once more with every back end.
  static std::expected<Hal, HalError> new_con_display(
      const std::shared_ptr<plat::window::Window>& display,
      const plat::gpu::Surface* compatible = nullptr,
      std::shared_ptr<const Environment> environment = process_environment());

  // A new stack and window surface for `window`, after a device loss (surface.cpp).
  static std::expected<std::pair<Hal, WindowSurface>, HalError> recreate_for_window(
      const std::shared_ptr<plat::window::Window>& window,
      std::shared_ptr<const Environment> environment = process_environment());
};

// An instance limited to `backends`, given the display's handle.
plat::gpu::Instance instancia_con(const Environment& environment, plat::gpu::Backends backends,
                                  const plat::window::Window& display);
// The same without a display.
plat::gpu::Instance instancia(const Environment& environment, plat::gpu::Backends backends);

// The limits a device asks for: the adapter's texture dimensions (the 2-D one rounded down to a
// power of two), WebGPU's defaults for everything else.
plat::gpu::Limits limites_para(const plat::gpu::Adapter& adapter);

// Device-lost and uncaptured-error handlers that write their lines; the first also sets the
// returned flag. An uncaptured error never stops the program.
DeviceLostFlag instalar_handler_errores(const plat::gpu::Device& device);

// The device and queue for `adapter`, labelled "vistral-hal-device", with its handlers; the part
// of building a stack that Hal::new_con_display and Hal::recreate_for_window share.
std::expected<Hal, HalError> hal_for_adapter(const Environment& environment,
                                             plat::gpu::Instance instance,
                                             plat::gpu::Adapter adapter);

}  // namespace vistral_hal
