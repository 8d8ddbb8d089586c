// Style resolution: a style's lengths and percentages turned into the sizes and box values of
// one containing block.
#pragma once

#include <optional>

#include "opt_float.hpp"
#include "plat/layout/style.hpp"
#include "values.hpp"

namespace plat::layout::detail {

inline OptF resolve(LengthOrAuto d, OptF basis) {
  if (d.unit == Unit::Length) return d.value;
  if (d.unit == Unit::Percent && basis) return *basis * d.value;
  return std::nullopt;
}
inline float resolve_or_zero(LengthOrAuto d, OptF basis) {
  return resolve(d, basis).value_or(0.0f);
}
inline float resolve_or_zero(Length d, OptF basis) {
  if (d.unit == Unit::Percent) return basis ? *basis * d.value : 0.0f;
  return d.value;
}
inline Size<OptF> resolve(Size<LengthOrAuto> s, Size<OptF> basis) {
  return {resolve(s.width, basis.width), resolve(s.height, basis.height)};
}
// Margins (auto as absent) against the containing block's width.
inline Sides<OptF> resolve_margin(const Margins& m, OptF width) {
  return {.top = resolve(m.top, width),
          .right = resolve(m.right, width),
          .bottom = resolve(m.bottom, width),
          .left = resolve(m.left, width)};
}
// Insets (auto as absent): left and right against the containing block's width, top and bottom
// against its height.
inline Sides<OptF> resolve_inset(const Sides<LengthOrAuto>& in, Size<OptF> block) {
  return {.top = resolve(in.top, block.height),
          .right = resolve(in.right, block.width),
          .bottom = resolve(in.bottom, block.height),
          .left = resolve(in.left, block.width)};
}
// Auto margins as zero, padding and border; every side against the containing block's width.
template <class T, class U>
Sides<float> resolve_sides(const Sides<T, U>& s, OptF width) {
  return {.top = resolve_or_zero(s.top, width),
          .right = resolve_or_zero(s.right, width),
          .bottom = resolve_or_zero(s.bottom, width),
          .left = resolve_or_zero(s.left, width)};
}
// Fills one missing side of a size from the other and the aspect ratio.
Size<OptF> apply_aspect_ratio(Size<OptF> s, std::optional<float> ratio);
inline bool is_scroll_container(Overflow o) {
  return o == Overflow::Hidden || o == Overflow::Scroll;
}
// The reserved scroll bar room: x is the width taken from the right, y from the bottom.
template <class S>  // Style or ItemStyle
Point<float> scrollbar_gutter(const S& s) {
  return {s.overflow.y == Overflow::Scroll ? s.scrollbar_width : 0.0f,
          s.overflow.x == Overflow::Scroll ? s.scrollbar_width : 0.0f};
}
// Padding plus border, against the containing block's width.
inline Sides<float> padding_border(const Style& s, OptF width) {
  return resolve_sides(s.padding, width) + resolve_sides(s.border, width);
}

// A style's size, min and max resolved against the parent, with aspect ratio and
// box-sizing applied: all as border-box sizes.
struct ResolvedSizes {
  Size<OptF> size;
  Size<OptF> min;
  Size<OptF> max;
};
// Per axis, the minimum where the maximum does not exceed it: the minimum then decides the size.
inline Size<OptF> min_over_max(const ResolvedSizes& r) {
  return {
      r.min.width && r.max.width && *r.max.width <= *r.min.width ? r.min.width : std::nullopt,
      r.min.height && r.max.height && *r.max.height <= *r.min.height ? r.min.height : std::nullopt};
}
ResolvedSizes resolve_sizes_with_ratio(const Style& s, Size<OptF> parent, Size<float> adjust);
inline ResolvedSizes resolve_sizes(const Style& s, Size<OptF> parent, Size<float> pb_sum) {
  const Size<float> adjust = s.box_sizing == BoxSizing::ContentBox ? pb_sum : Size<float>{};
  if (s.aspect_ratio) return resolve_sizes_with_ratio(s, parent, adjust);
  return {add(resolve(s.size, parent), adjust), add(resolve(s.min_size, parent), adjust),
          add(resolve(s.max_size, parent), adjust)};
}

// A style's box values against a containing block: padding, border, margins (auto as zero),
// insets (auto as absent) and the border-box sizes.
struct ResolvedBox {
  Sides<float> padding;
  Sides<float> border;
  Sides<float> margin;
  Sides<OptF> inset;
  ResolvedSizes sizes;
};
ResolvedBox resolve_box(const Style& s, Size<OptF> parent);

// Whether a style's own box depends on its parent's size through percentages.
bool percent_sized(const Style& s);
// Whether a style's box values need no containing block: no percentage among them.
bool fixed_box(const Style& s);
// Whether a style sets no minimum, maximum or aspect ratio.
bool free_sized(const Style& s);
// Whether a style sets no size, minimum, maximum or aspect ratio: a flex container then sizes
// alike whether or not its own size styles apply.
bool auto_sized(const Style& s);

}  // namespace plat::layout::detail
