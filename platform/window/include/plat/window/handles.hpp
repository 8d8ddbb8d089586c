// Native handles of a window and of its display, as a GPU layer receives them.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace plat::window {

struct X11Window {
  unsigned long window = 0;  // the X11 window id
};
struct WaylandWindow {
  void* surface = nullptr;
};
struct Win32Window {
  void* hwnd = nullptr;
};
// A scripted window, known by its id.
struct FakeWindow {
  std::uint64_t id = 0;
};
using RawWindowHandle = std::variant<X11Window, WaylandWindow, Win32Window, FakeWindow>;

struct X11Display {
  void* display = nullptr;  // the Xlib Display*
};
struct WaylandDisplay {
  void* display = nullptr;
};
struct WindowsDisplay {};
struct FakeDisplay {};
using RawDisplayHandle = std::variant<X11Display, WaylandDisplay, WindowsDisplay, FakeDisplay>;

// "X11", "Wayland", "Win32" or "Fake".
std::string_view kind_name(const RawWindowHandle& handle);
std::string_view kind_name(const RawDisplayHandle& handle);

}  // namespace plat::window
