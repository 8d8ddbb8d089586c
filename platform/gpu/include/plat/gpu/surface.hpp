// Surfaces: where frames are presented. Three kinds stand behind one type:
//   - an SDL window's framebuffer: Bgra8Unorm, [Fifo], [Opaque]; Occluded while the window is
//     minimised or hidden; Suboptimal (never Outdated) while the window's pixel size differs from
//     the configured one, and presenting then copies the overlap;
//   - a fake surface for a scripted window, played from a FakeSurfaceScript;
//   - raw handles: an X11 window (wrapped through SDL), or the fake kind.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plat/gpu/device.hpp"
#include "plat/gpu/types.hpp"
#include "plat/window/handles.hpp"
#include "plat/window/window.hpp"

namespace plat::gpu {

namespace detail {
struct SurfaceState;
}  // namespace detail

class Adapter;

// The texture to draw a frame into, or why there is none.
class SurfaceTexture {
 public:
  SurfaceStatus status = SurfaceStatus::Validation;
  Texture texture;  // present for Success and Suboptimal

  // Shows the texture; nothing for a frame without one. Dropping the frame discards it.
  void present();

  SurfaceTexture() = default;
  SurfaceTexture(SurfaceStatus status, Texture texture, std::weak_ptr<detail::SurfaceState> from)
      : status(status), texture(std::move(texture)), from_(std::move(from)) {}

 private:
  std::weak_ptr<detail::SurfaceState> from_;
};

class Surface {
 public:
  Surface() = default;
  explicit operator bool() const { return s_ != nullptr; }

  // What the surface offers, in its own order (every adapter here can present to it).
  SurfaceCapabilities capabilities(const Adapter& adapter) const;
  // A configuration the surface lacks (format, present mode, alpha mode, usage), a zero size or
  // one over the device's 2-D limit is a validation error of the device, and changes nothing.
  void configure(const Device& device, const SurfaceConfiguration& config) const;
  // The next frame's texture at the configured size; Validation before any configuration.
  SurfaceTexture current_texture() const;

  explicit Surface(std::shared_ptr<detail::SurfaceState> s) : s_(std::move(s)) {}

 private:
  std::shared_ptr<detail::SurfaceState> s_;
};

struct CreateSurfaceError {
  std::string message;
  bool operator==(const CreateSurfaceError&) const = default;
};
std::string to_string(const CreateSurfaceError& error);

struct RawHandles {
  plat::window::RawDisplayHandle display;
  plat::window::RawWindowHandle window;
};
using SurfaceTarget = std::variant<std::shared_ptr<plat::window::Window>, RawHandles>;

// ---- Fake surfaces -----------------------------------------------------------------------

struct PresentedFrame {
  Extent size;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  std::vector<std::byte> texels;  // rows without padding
};

// Everything a fake surface does comes from here; every surface made for the same window
// shares it, so a test can refuse a recreation as well as a creation.
struct FakeSurfaceScript {
  SurfaceCapabilities capabilities{{TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm},
                                   {PresentMode::Fifo},
                                   {CompositeAlphaMode::Opaque}};
  // One per current_texture, in order; Success once empty.
  std::deque<SurfaceStatus> acquire_outcomes;
  // One per configure: a text refuses it with that validation error; accepted once empty.
  std::deque<std::optional<std::string>> configure_outcomes;
  // One per surface creation: a text refuses it; accepted once empty.
  std::deque<std::optional<std::string>> creation_outcomes;

  // What happened.
  std::vector<PresentedFrame> presented;
  std::vector<SurfaceConfiguration> configured;  // the accepted configurations, in order
  unsigned surfaces_created = 0;
  unsigned acquires = 0;
};

// The scripts of the scripted windows an instance may make surfaces for, by window id.
class FakeSurfaces {
 public:
  void add(std::uint64_t window_id, std::shared_ptr<FakeSurfaceScript> script) {
    scripts_[window_id] = std::move(script);
  }
  std::shared_ptr<FakeSurfaceScript> find(std::uint64_t window_id) const {
    const auto it = scripts_.find(window_id);
    return it == scripts_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::uint64_t, std::shared_ptr<FakeSurfaceScript>> scripts_;
};

}  // namespace plat::gpu
