/*
 * Names a handle's kind by its variant index, so each table must keep the order of its variant's
 * alternatives.
 */
#include "plat/window/handles.hpp"

namespace plat::window {

std::string_view kind_name(const RawWindowHandle& handle) {
  static constexpr std::string_view kNames[] = {"X11", "Wayland", "Win32", "Fake"};
  return kNames[handle.index()];
}

std::string_view kind_name(const RawDisplayHandle& handle) {
  static constexpr std::string_view kNames[] = {"X11", "Wayland", "Windows", "Fake"};
  return kNames[handle.index()];
}

}  // namespace plat::window
