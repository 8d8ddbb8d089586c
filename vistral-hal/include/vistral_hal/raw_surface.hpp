// A surface for a native window the toolkit does not own, known by its raw handles: sized by its
// caller, translucent where the compositor allows, and recreated from the stored handles when
// its native surface is lost. Otherwise it works as WindowSurface does.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "plat/gpu/blitter.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/window/handles.hpp"
#include "vistral_hal/hal.hpp"
#include "vistral_hal/surface.hpp"

namespace vistral_hal {

class RawSurface {
 public:
  // Configures `surface` at width × height (0 counts as 1) and builds the rest. The caller keeps
  // the native window alive for as long as the RawSurface.
  static std::expected<RawSurface, HalError> from_surface(
      const Hal& hal, plat::gpu::Surface surface, plat::window::RawDisplayHandle display,
      plat::window::RawWindowHandle window, std::uint32_t width, std::uint32_t height);

  // A new native surface from the stored handles, configured as now; replaces the old one only
  // once configured. The error names the step that failed.
  std::optional<std::string> recreate();

  void resize(std::uint32_t width, std::uint32_t height);
  std::expected<Frame, SurfaceError> acquire();
  // Always presents: the device's loss reaches a raw surface only through acquire.
  void present(Frame frame, const Hal& hal);

  const plat::gpu::SurfaceConfiguration& config() const { return config_; }

 private:
  RawSurface() = default;

  plat::gpu::Surface surface_;
  plat::gpu::SurfaceConfiguration config_;
  plat::gpu::Texture intermediate_;
  plat::gpu::TextureView intermediate_view_;
  plat::gpu::Texture overlay_;
  plat::gpu::TextureView overlay_view_;
  std::optional<plat::gpu::TextureBlitter> blitter_;
  plat::gpu::Device device_;
  plat::gpu::Instance instance_;
  plat::window::RawWindowHandle window_handle_;
  plat::window::RawDisplayHandle display_handle_;
  std::shared_ptr<const Environment> environment_;
};

static_assert(Surface<RawSurface>);

}  // namespace vistral_hal
