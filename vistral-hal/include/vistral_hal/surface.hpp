// Window surfaces: a native surface (swapchain) with its configuration, two intermediate textures
// of the window's pixel size that every frame is drawn into, and the blitter that copies the
// finished frame onto the swapchain image. Recovers from outdated and lost native surfaces.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/gpu/blitter.hpp"
#include "plat/gpu/surface.hpp"
#include "vistral_hal/hal.hpp"

namespace vistral_hal {

// One acquired frame. The views share their textures with the surface.
struct Frame {
  plat::gpu::SurfaceTexture surface_texture;
  plat::gpu::TextureView surface_view;
  plat::gpu::TextureView intermediate_view;  // the scene and the passes draw here
  plat::gpu::TextureView overlay_view;       // the over-layers are rasterized here
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SurfaceError {
  enum class Kind : std::uint8_t {
    Lost,
    Outdated,
    OutOfMemory,
    Timeout,
    Occluded,
    DeviceLost,
    Other
  };
  Kind kind = Kind::Other;
  std::string text;  // Other's

  bool operator==(const SurfaceError&) const = default;
};
// "surface lost", …, "ventana tapada (no es falla: saltear el cuadro)",
// "device lost (full GPU-stack rebuild required)", "surface error: {}".
std::string to_string(const SurfaceError& error);
// The variant's name; Other("…") with its text.
std::string debug(const SurfaceError& error);

// What every surface offers; used through the concrete types.
template <class S>
concept Surface = requires(S s, Frame f, const Hal& hal) {
  s.resize(std::uint32_t{}, std::uint32_t{});
  { s.acquire() } -> std::same_as<std::expected<Frame, SurfaceError>>;
  s.present(std::move(f), hal);
};

class WindowSurface {
 public:
  // Creates the native surface for `window` on the Hal's instance, then from_surface.
  static std::expected<WindowSurface, HalError> make(const Hal& hal,
                                                     std::shared_ptr<plat::window::Window> window);
  // Configures `surface` for the window's pixel size (0 counts as 1) and builds the rest.
  static std::expected<WindowSurface, HalError> from_surface(
      const Hal& hal, std::shared_ptr<plat::window::Window> window, plat::gpu::Surface surface);

  // New intermediates and configuration at the new size (0 counts as 1); the same size does
  // nothing, and intermediates that cannot be made keep the old size. Without a native surface
  // it does nothing.
  void resize(std::uint32_t width, std::uint32_t height);
  // The next frame, or why there is none; outdated or lost native surfaces are reconfigured or
  // made again first. DeviceLost once the device was reported lost or the native surface is gone.
  std::expected<Frame, SurfaceError> acquire();
  // Copies the intermediate onto the frame's image and presents it, unless the device was
  // reported lost: then the frame is dropped and every later acquire answers DeviceLost.
  void present(Frame frame, const Hal& hal);
  // Releases the native surface now, so that a new one can be made for the window.
  void soltar_vk_surface();

  const plat::gpu::SurfaceConfiguration& config() const { return config_; }
  bool has_surface() const { return surface_.has_value(); }

 private:
  WindowSurface() = default;

  std::optional<plat::gpu::Surface> surface_;
  plat::gpu::SurfaceConfiguration config_;
  plat::gpu::Texture intermediate_;
  plat::gpu::TextureView intermediate_view_;
  plat::gpu::Texture overlay_;
  plat::gpu::TextureView overlay_view_;
  std::optional<plat::gpu::TextureBlitter> blitter_;
  std::shared_ptr<plat::window::Window> window_;
  plat::gpu::Device device_;
  plat::gpu::Instance instance_;
  bool lost_ = false;
  DeviceLostFlag device_lost_;
  std::shared_ptr<const Environment> environment_;
};

static_assert(Surface<WindowSurface>);

// ---- Shared with the raw surface ---------------------------------------------------------

// The first tier format (in the tier table's order of preference) that `formats` lists.
std::optional<plat::gpu::TextureFormat> elegir_formato(
    const std::vector<plat::gpu::TextureFormat>& formats, ColorTarget target);
// "VISTRAL_COLOR=… concedido: …", "… DEGRADADO a …: la surface no ofrece ninguno de […]; ofrece
// […]" or "…: la surface no ofrece ningún formato".
std::string informe_formato(ColorTarget asked, std::optional<plat::gpu::TextureFormat> chosen,
                            const std::vector<plat::gpu::TextureFormat>& formats);
// The format to configure: the requested tier's chain, else the first listed, else none. Writes
// "vistral-hal[label]: report" when VISTRAL_COLOR asked for anything.
std::optional<plat::gpu::TextureFormat> formato_de_swapchain(
    const plat::sys::Env& env, const std::vector<plat::gpu::TextureFormat>& formats,
    std::string_view label);
// VISTRAL_PRESENT_MODE's mode when listed, else Mailbox when listed, else Fifo.
plat::gpu::PresentMode choose_present_mode(const plat::sys::Env& env,
                                           const std::vector<plat::gpu::PresentMode>& modes);
// Configures inside a validation error scope: the error's text, or none.
std::optional<std::string> configure_checked(const plat::gpu::Device& device,
                                             const plat::gpu::Surface& surface,
                                             const plat::gpu::SurfaceConfiguration& config);

struct Intermediate {
  plat::gpu::Texture texture;
  plat::gpu::TextureView view;
};
// The intermediates' format: the rasterizer's own byte order (cairo's native words), so a frame
// is drawn where it stays and reaches a Bgra8Unorm window without conversion.
inline constexpr plat::gpu::TextureFormat kIntermediateFormat = plat::gpu::TextureFormat::Bgra8Unorm;

// "vistral-intermediate": kIntermediateFormat, texture binding, storage binding and render
// attachment (and copy destination, for queue writes into the frame).
Intermediate create_intermediate(const plat::gpu::Device& device, std::uint32_t width,
                                 std::uint32_t height);
std::expected<Intermediate, std::string> create_intermediate_checked(
    const plat::gpu::Device& device, std::uint32_t width, std::uint32_t height);

}  // namespace vistral_hal
