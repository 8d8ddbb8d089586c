// The kinds of surface behind a Surface handle.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/gpu/instance.hpp"
#include "plat/gpu/surface.hpp"
#include "plat/window/sdl.hpp"
#include "state.hpp"

namespace plat::gpu::detail {

struct InstanceState {
  InstanceDescriptor descriptor;
  std::vector<ScriptedAdapter> adapters;
  std::atomic<unsigned> requests{0};
  std::shared_ptr<plat::window::Video> video;  // opened for the first raw X11 handle
};

struct SurfaceState {
  virtual ~SurfaceState() = default;

  virtual SurfaceCapabilities offered() const = 0;
  // A refusal of the next configuration beyond what validation finds (fake surfaces).
  virtual std::optional<std::string> next_configure_refusal() { return std::nullopt; }
  virtual void accepted(const SurfaceConfiguration& config) { (void)config; }
  // How the next frame fares, before any texture is handed out.
  virtual SurfaceStatus next_status(const SurfaceConfiguration& config) = 0;
  virtual void show(const TextureState& texture) = 0;

  std::optional<SurfaceConfiguration> config;
  std::shared_ptr<DeviceState> device;
  Texture spare;  // handed out again once nobody else holds it
};

std::expected<Surface, CreateSurfaceError> create_surface_for(InstanceState& instance,
                                                              const SurfaceTarget& target);

}  // namespace plat::gpu::detail
