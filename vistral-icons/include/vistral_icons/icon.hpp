// vistral_icons — the toolkit's own line icons: 120 stroked paths on a 24 × 24 design grid
// (origin top-left, y down), drawn instead of an icon font or image files.
//
// Contents
//   icon.hpp       Icon (one byte, 120 values), its name, its drawing, the glyph lookup;
//                  paint_icon and the clock face.
//   icon_view.hpp  icon_view: a view node that fills its parent's box with an icon.
//
//   paint_icon(scene, rect, Icon::play, theme.fg_text, 1.8f);       // centred, scaled to fit
//   if (auto icon = Icon::from_glyph("⚙️")) use(*icon);              // Icon::settings
//   auto v = View<Msg>().size({px(18), px(18)}).child(icon_view<Msg>(Icon::search, fg, 1.9f));
//
// Every icon is stroked, never filled, with round joins and caps, miter limit 4 and no dashes; its
// stroke width is given in grid units, so it scales with the icon. Paths are built on each call
// and nothing is cached. All of it is pure and callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plat/vector/brush.hpp"
#include "plat/vector/geometry.hpp"
#include "vistral_compositor/view_records.hpp"

namespace plat::vector {
class Scene;
}

namespace vistral_icons {

using plat::vector::BezPath;
using plat::vector::Color;
using vistral_compositor::PaintRect;

class Icon {
 public:
  // In value order, 0 to 119. `Icon::play` is an Icon wherever one is asked for.
  // clang-format off
  enum Id : std::uint8_t {
    /*   0 */ file, folder, folder_open, save, open, plus, minus, x,
    /*   8 */ check, edit, trash, chevron_up, chevron_down, chevron_left, chevron_right, home,
    /*  16 */ search, info, warning, error, bell, settings, more, play,
    /*  24 */ pause, stop, skip_back, skip_forward, rewind, fast_forward, volume, volume_mute,
    /*  32 */ repeat, shuffle, record, equalizer, camera, gauge, image, music,
    /*  40 */ film, archive, code, file_text, link, font, grid, rows,
    /*  48 */ table, columns, globe, mountain, leaf, user, droplet, clock,
    /*  56 */ power, mail, keyboard, palette, lock, key, monitor, sparkle,
    /*  64 */ mic, mouse, cloud, moon, refresh, puzzle, copy, move,
    /*  72 */ eyedropper, marquee, bucket, brush, eraser, gradient, wand, lasso,
    /*  80 */ polygon, type, stamp, bandage, pen, layers, select_all, expand,
    /*  88 */ contract, scissors, paste, duplicate, crop, trim, mask, invert,
    /*  96 */ mirror, mirror_v, square, circle, rounded_square, star, hexagon, line,
    /* 104 */ flatten, rotate_cw, rotate_ccw, shadow, brightness, contrast, color_wheel, blur,
    /* 112 */ levels, curve, segment, heart, upscale, list_prev, list_next, eye
  };
  // clang-format on
  static constexpr std::size_t kCount = 120;

  constexpr Icon(Id id) : id_(id) {}  // implicit, so that `Icon i = Icon::play;` reads well
  // The icon of value 0..119; none past the end.
  static constexpr std::optional<Icon> from_value(std::size_t value) {
    if (value >= kCount) return std::nullopt;
    return Icon(static_cast<Id>(value));
  }
  constexpr Id id() const { return id_; }
  constexpr std::size_t value() const { return id_; }

  // The icon's stable name, as spelled in the list above ("file", …, "eye"). Static text.
  std::string_view name() const;
  // A new path with the icon's drawing in grid coordinates: at most 75 elements, every point
  // (control points too) within 1.8..23 on x and 1.8..22.2 on y.
  BezPath path() const;

  // The icon a one-symbol label stands for: White_Space trimmed from both ends, then every
  // trailing U+FE0F (emoji presentation) removed; what is left must be exactly one scalar value
  // of the fixed table (170 of them, for 62 icons; U+002B is the only ASCII one). Anything else,
  // bytes that are not UTF-8 included, is none. Allocates nothing.
  static std::optional<Icon> from_glyph(std::string_view text);

  constexpr bool operator==(const Icon&) const = default;

 private:
  Id id_;
};

// Strokes the icon into `rect`: a square of side min(w, h) centred in it (a NaN side yields to
// the other), the 24-unit grid scaled to that side, in `color` with `stroke_width` grid units.
// A side that is not above 0 draws nothing.
void paint_icon(plat::vector::Scene& scene, const PaintRect& rect, Icon icon, const Color& color,
                float stroke_width);

// A clock face showing hours:minutes: the 28-segment ring of radius 8.5, an hour hand of 4.4
// that creeps with the minutes, a minute hand of 6.2. Hours wrap at 12 and minutes at 60, so
// 255:255 shows 3:15.
BezPath path_clock_at(std::uint8_t hours, std::uint8_t minutes);
// path_clock_at stroked exactly as paint_icon strokes an icon.
void paint_clock_at(plat::vector::Scene& scene, const PaintRect& rect, const Color& color,
                    float stroke_width, std::uint8_t hours, std::uint8_t minutes);

}  // namespace vistral_icons
