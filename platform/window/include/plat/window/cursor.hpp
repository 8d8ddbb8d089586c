// Pointer icons from the X cursor theme, read from its files (no display needed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/env.hpp"
#include "plat/window/events.hpp"

namespace plat::window {

struct CursorTheme {
  std::string name = "default";
  int size = 24;
};

// XCURSOR_THEME and XCURSOR_SIZE when set and usable, else "default" at 24 pixels.
CursorTheme cursor_theme(const plat::sys::Env& env);

// One image of a cursor: premultiplied A, R, G, B words, top row first.
struct CursorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t hot_x = 0;
  std::uint32_t hot_y = 0;
  std::vector<std::uint32_t> pixels;
};

// The icon's image in the theme, by its CSS keyword or else by the older X names for it; none
// when the theme (and the themes it inherits) has neither.
std::optional<CursorImage> load_cursor_image(CursorIcon icon, const CursorTheme& theme);

}  // namespace plat::window
