// What every window answers, whether SDL made it or a test scripts it.
#pragma once

#include <cstdint>
#include <optional>

#include "plat/window/handles.hpp"

namespace plat::window {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;

  // Unique among the process's windows of the same kind.
  virtual std::uint64_t id() const = 0;
  // The drawable size in physical pixels.
  virtual Size pixel_size() const = 0;
  virtual bool minimized() const = 0;
  virtual bool hidden() const = 0;
  // The top-left corner of the drawable area on the screen; (0, 0) where nothing places windows.
  virtual ScreenPoint position() const { return {}; }
  // None where the video driver has no native window (SDL's dummy driver).
  virtual std::optional<RawWindowHandle> raw_window_handle() const = 0;
  virtual std::optional<RawDisplayHandle> raw_display_handle() const = 0;
  // Frames per second of the display the window is on; none when the system does not say.
  virtual std::optional<double> refresh_rate() const { return std::nullopt; }
};

}  // namespace plat::window
