// SDL video windows. Every call belongs on the thread that opened the video subsystem.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "plat/window/window.hpp"

struct SDL_Window;

namespace plat::window {

// The SDL video subsystem, open while any window (or the caller) holds it.
class Video {
 public:
  // Fails with SDL's text when no video driver starts. Sets SDL's framebuffer-acceleration hint
  // to "0" first (frames through shared memory, not GL).
  static std::expected<std::shared_ptr<Video>, std::string> open();
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // The running driver's name ("dummy", "x11", "wayland").
  std::string driver() const;

 private:
  Video() = default;
};

struct WindowOptions {
  std::string title;
  Size logical_size{800, 600};
};

// Rows of pixels with bytes B, G, R, A, top row first.
struct PixelRows {
  const std::byte* data = nullptr;
  std::size_t stride = 0;  // bytes from one row to the next
  Size size;
};

class SdlWindow final : public Window {
 public:
  // A resizable window, created hidden.
  static std::expected<std::shared_ptr<SdlWindow>, std::string> create(
      std::shared_ptr<Video> video, const WindowOptions& options);
  // Wraps a window another program made; only X11 windows, and only under SDL's X11 driver.
  static std::expected<std::shared_ptr<SdlWindow>, std::string> from_native(
      std::shared_ptr<Video> video, const RawWindowHandle& handle);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void show();
  void hide();
  void set_logical_size(Size size);
  Size logical_size() const;

  std::uint64_t id() const override;
  Size pixel_size() const override;
  bool minimized() const override;
  bool hidden() const override;
  ScreenPoint position() const override;
  std::optional<RawWindowHandle> raw_window_handle() const override;
  std::optional<RawDisplayHandle> raw_display_handle() const override;
  std::optional<double> refresh_rate() const override;

  // Copies the overlap of `rows` and the window's framebuffer into the framebuffer (whatever its
  // pixel format) and shows it. SDL's dummy driver saves each shown frame as
  // "SDL_window<id>-<n>.bmp" when SDL_VIDEO_DUMMY_SAVE_FRAMES is set.
  std::expected<void, std::string> update_framebuffer(const PixelRows& rows);

  SDL_Window* sdl() const { return window_; }

 private:
  SdlWindow(std::shared_ptr<Video> video, SDL_Window* window);

  std::shared_ptr<Video> video_;
  SDL_Window* window_;
};

}  // namespace plat::window
