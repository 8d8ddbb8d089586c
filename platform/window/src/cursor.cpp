/*
 * Finds the pointer image for an icon in an Xcursor theme. The environment supplies the theme name
 * and size, with the defaults of CursorTheme standing in for values that are absent or unusable. A
 * lookup then tries the icon's CSS keyword and after it the older X names, and the first name that
 * yields an image wins. The result owns its pixels, so nothing of Xcursor's outlives a lookup.
 */
#include "plat/window/cursor.hpp"

#include <X11/Xcursor/Xcursor.h>

#include <array>
#include <charconv>
#include <string_view>

namespace plat::window {

namespace {

// Older X names of each icon, tried after its CSS keyword, for themes that predate them.
constexpr std::array<std::array<const char*, 2>, kCursorIconCount> kXNames = {{
    {"left_ptr", "arrow"},                       // default
    {"hand2", "hand1"},                          // pointer
    {"xterm", "ibeam"},                          // text
    {"cross", "tcross"},                         // crosshair
    {"fleur", "size_all"},                       // move
    {"openhand", "hand1"},                       // grab
    {"closedhand", "fleur"},                     // grabbing
    {"crossed_circle", "circle"},                // not-allowed
    {"dnd-copy", "copy"},                        // copy
    {"dnd-no-drop", "crossed_circle"},           // no-drop
    {"watch", "wait"},                           // wait
    {"left_ptr_watch", "half-busy"},             // progress
    {"question_arrow", "left_ptr_help"},         // help
    {"sb_h_double_arrow", "split_h"},            // col-resize
    {"sb_v_double_arrow", "split_v"},            // row-resize
    {"sb_h_double_arrow", "h_double_arrow"},     // ew-resize
    {"sb_v_double_arrow", "v_double_arrow"},     // ns-resize
    {"fd_double_arrow", "bottom_left_corner"},   // nesw-resize
    {"bd_double_arrow", "bottom_right_corner"},  // nwse-resize
    {"zoom_in", "zoom-in"},                      // zoom-in
    {"zoom_out", "zoom-out"},                    // zoom-out
}};

std::optional<CursorImage> load_named(const char* name, const CursorTheme& theme) {
  XcursorImage* image = XcursorLibraryLoadImage(name, theme.name.c_str(), theme.size);
  if (!image) return std::nullopt;
  CursorImage out;
  out.width = image->width;
  out.height = image->height;
  out.hot_x = image->xhot;
  out.hot_y = image->yhot;
  // The pixels must be copied before the destroy call below frees them. Widening the width first
  // makes the product a size_t one.
  out.pixels.assign(image->pixels, image->pixels + std::size_t{image->width} * image->height);
  XcursorImageDestroy(image);
  // An image without area counts as a missing one, so the caller goes on to its next name.
  if (out.width == 0 || out.height == 0) return std::nullopt;
  return out;
}

}  // namespace

CursorTheme cursor_theme(const plat::sys::Env& env) {
  CursorTheme theme;
  if (auto name = env.get("XCURSOR_THEME"); name && !name->empty()) theme.name = *name;
  if (auto size = env.get("XCURSOR_SIZE")) {
    int n = 0;
    const auto [end, ec] = std::from_chars(size->data(), size->data() + size->size(), n);
    // The whole value must be a number from 1 to 512: "48" is taken, while "48px", "0" and "513"
    // leave the default size.
    if (ec == std::errc{} && end == size->data() + size->size() && n > 0 && n <= 512)
      theme.size = n;
  }
  return theme;
}

std::optional<CursorImage> load_cursor_image(CursorIcon icon, const CursorTheme& theme) {
  const std::string keyword(css_keyword(icon));
  if (auto image = load_named(keyword.c_str(), theme)) return image;
  // The icon's value picks the row, so the rows must keep the order of CursorIcon.
  for (const char* name : kXNames[static_cast<std::size_t>(icon)])
    if (auto image = load_named(name, theme)) return image;
  return std::nullopt;
}

}  // namespace plat::window
