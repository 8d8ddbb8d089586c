/*
 * Wraps SDL's video subsystem and its windows in owning types that report failures as error
 * strings. Video::open starts the subsystem and the destructor ends it; an SdlWindow shares
 * ownership of its Video, so video stays up while a window exists. Pixels reach the screen through
 * update_framebuffer, which copies BGRA rows into SDL's window surface and then presents it. Two
 * clamping helpers carry sizes between SDL's signed int and the unsigned Size.
 */
#include "plat/window/sdl.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace plat::window {

namespace {

std::string sdl_error() {
  return SDL_GetError();
}

Size to_size(int w, int h) {
  // Without the clamp a negative size would wrap to a huge unsigned one: -1 would become
  // 4294967295.
  return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

int to_int(std::uint32_t v) {
  // Capped at 2^30 so that the result is never negative: 3000000000 becomes 1073741824.
  return static_cast<int>(std::min<std::uint32_t>(v, 1u << 30));
}

}  // namespace

std::expected<std::shared_ptr<Video>, std::string> Video::open() {
  // Frames go to the window through shared-memory images, not through a GL texture: where GL is
  // software (a VM, a remote desktop, Xvfb) that costs ten times as much CPU per frame and loads
  // GL inside the first present. Read when video starts; SDL_FRAMEBUFFER_ACCELERATION in the
  // environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::unexpected(sdl_error());
  return std::shared_ptr<Video>(new Video());
}

Video::~Video() {
  // SDL counts the starts of a subsystem, so this undoes one successful open() and leaves others
  // running.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Video::driver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name ? name : "";
}

SdlWindow::SdlWindow(std::shared_ptr<Video> video, SDL_Window* window)
    : video_(std::move(video)), window_(window) {}

SdlWindow::~SdlWindow() {
  // The destructor body runs before the members are released, so the window goes while video_
  // still keeps the subsystem up.
  SDL_DestroyWindow(window_);
}

std::expected<std::shared_ptr<SdlWindow>, std::string> SdlWindow::create(
    std::shared_ptr<Video> video, const WindowOptions& options) {
  // Created hidden, so nothing appears until show(). High DPI is allowed, which means pixel_size()
  // can exceed the logical size asked for here.
  SDL_Window* w =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       to_int(options.logical_size.width), to_int(options.logical_size.height),
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return std::unexpected(sdl_error());
  return std::shared_ptr<SdlWindow>(new SdlWindow(std::move(video), w));
}

std::expected<std::shared_ptr<SdlWindow>, std::string> SdlWindow::from_native(
    std::shared_ptr<Video> video, const RawWindowHandle& handle) {
  const auto* x11 = std::get_if<X11Window>(&handle);
  if (!x11) return std::unexpected("only X11 windows can be wrapped");
  // SDL takes the native window as a pointer-typed value. The X11 id is a number, so it is widened
  // to pointer size and reinterpreted, not pointed to.
  SDL_Window* w =
      SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(x11->window)));
  if (!w) return std::unexpected(sdl_error());
  return std::shared_ptr<SdlWindow>(new SdlWindow(std::move(video), w));
}

void SdlWindow::show() {
  SDL_ShowWindow(window_);
}

void SdlWindow::hide() {
  SDL_HideWindow(window_);
}

void SdlWindow::set_logical_size(Size size) {
  SDL_SetWindowSize(window_, to_int(size.width), to_int(size.height));
}

Size SdlWindow::logical_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return to_size(w, h);
}

std::uint64_t SdlWindow::id() const {
  return SDL_GetWindowID(window_);
}

Size SdlWindow::pixel_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return to_size(w, h);
}

bool SdlWindow::minimized() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindow::hidden() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
}

std::optional<double> SdlWindow::refresh_rate() const {
  SDL_DisplayMode mode;
  // SDL reports a rate of 0 when it does not know it. That becomes nullopt, for which
  // refresh_period() falls back to 60 Hz.
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return std::nullopt;
  return mode.refresh_rate;
}

ScreenPoint SdlWindow::position() const {
  ScreenPoint p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  return p;
}

std::optional<RawWindowHandle> SdlWindow::raw_window_handle() const {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to learn which layout the caller was built with, so it
  // must be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return std::nullopt;
  // The cases are compiled in only where SDL has the driver, since the matching members of info
  // exist only then.
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      return X11Window{info.info.x11.window};
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
      return WaylandWindow{info.info.wl.surface};
#endif
    default:
      return std::nullopt;
  }
}

std::optional<RawDisplayHandle> SdlWindow::raw_display_handle() const {
  SDL_SysWMinfo info;
  // The version must be set before this query too, as in raw_window_handle().
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return std::nullopt;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      return X11Display{info.info.x11.display};
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
      return WaylandDisplay{info.info.wl.display};
#endif
    default:
      return std::nullopt;
  }
}

std::expected<void, std::string> SdlWindow::update_framebuffer(const PixelRows& rows) {
  SDL_Surface* fb = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (!fb) return std::unexpected(sdl_error());
  // Only the overlap is copied, because a resize can leave the frame and the surface with
  // different sizes. A 1024x500 frame on an 800x600 surface copies 800x500 and leaves the
  // remaining rows alone.
  const int w = std::min(fb->w, to_int(rows.size.width));
  const int h = std::min(fb->h, to_int(rows.size.height));
  if (w > 0 && h > 0) {
    if (SDL_MUSTLOCK(fb) && SDL_LockSurface(fb) != 0) return std::unexpected(sdl_error());
    const Uint32 format = fb->format->format;
    // XRGB8888 and ARGB8888 hold B, G, R, A in memory on a little-endian machine: plain copies.
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN &&
        (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)) {
      // Copied row by row because pitch and stride may differ, each including its own padding. A
      // width of 100 copies 400 bytes per row.
      for (int y = 0; y < h; ++y)
        std::memcpy(
            static_cast<std::byte*>(fb->pixels) + static_cast<std::ptrdiff_t>(y) * fb->pitch,
            rows.data + static_cast<std::size_t>(y) * rows.stride, static_cast<std::size_t>(w) * 4);
    } else if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_BGRA32, rows.data,
                                 static_cast<int>(rows.stride), format, fb->pixels,
                                 fb->pitch) != 0) {
      // A failed conversion must still release the lock taken above.
      if (SDL_MUSTLOCK(fb)) SDL_UnlockSurface(fb);
      return std::unexpected(sdl_error());
    }
    if (SDL_MUSTLOCK(fb)) SDL_UnlockSurface(fb);
  }
  // Copying only fills the surface; this call puts it on screen. It also runs when the overlap was
  // empty.
  if (SDL_UpdateWindowSurface(window_) != 0) return std::unexpected(sdl_error());
  return {};
}

}  // namespace plat::window
