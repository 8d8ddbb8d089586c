// Style equality by bit pattern and the resolution of style values into pixels.
#include "plat/layout/style.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "internal.hpp"

namespace plat::layout {
namespace {

// Compares styles field by field and turns their lengths and percentages into flags, box values
// and border-box sizes. The float overloads compare bit patterns and the unit types' operators
// build on them, so equal NaN bits match while 0.0 and -0.0 differ. derive_from_style fills a node
// and its item data from one style, resolving the box with no parent size; resolve_box is also the
// route for a known parent. Sizes go through resolve_sizes, which hands a style with an aspect
// ratio to resolve_sizes_with_ratio.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool same(std::optional<float> a, std::optional<float> b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}
// Relies on the elements' own ==, which for Length and LengthOrAuto is the bitwise comparison
// below.
template <class T, class U>
bool same(const Sides<T, U>& a, const Sides<T, U>& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
template <class T>
bool same(const Size<T>& a, const Size<T>& b) {
  return a.width == b.width && a.height == b.height;
}

}  // namespace

bool operator==(const Length& a, const Length& b) {
  return a.unit == b.unit && same(a.value, b.value);
}

// The stored value counts whatever the unit is, so equal units alone do not make two values equal.
bool operator==(const LengthOrAuto& a, const LengthOrAuto& b) {
  return a.unit == b.unit && same(a.value, b.value);
}

bool operator==(const TrackSizing& a, const TrackSizing& b) {
  return a.unit == b.unit && same(a.value, b.value) && a.fit_percent == b.fit_percent;
}

// The fields are listed by hand: one added to Style must be added here too, or styles that differ
// only in it compare equal. Plain floats go through same to keep the comparison bitwise.
bool operator==(const Style& a, const Style& b) {
  return a.display == b.display && a.box_sizing == b.box_sizing && a.overflow.x == b.overflow.x &&
         a.overflow.y == b.overflow.y && same(a.scrollbar_width, b.scrollbar_width) &&
         a.position == b.position && same(a.inset, b.inset) && same(a.size, b.size) &&
         same(a.min_size, b.min_size) && same(a.max_size, b.max_size) &&
         same(a.aspect_ratio, b.aspect_ratio) && same(a.margin, b.margin) &&
         same(a.padding, b.padding) && same(a.border, b.border) && same(a.gap, b.gap) &&
         a.align_items == b.align_items && a.align_self == b.align_self &&
         a.justify_items == b.justify_items && a.justify_self == b.justify_self &&
         a.align_content == b.align_content && a.justify_content == b.justify_content &&
         a.flex_direction == b.flex_direction && a.flex_wrap == b.flex_wrap &&
         a.flex_basis == b.flex_basis && same(a.flex_grow, b.flex_grow) &&
         same(a.flex_shrink, b.flex_shrink) && a.grid_template_rows == b.grid_template_rows &&
         a.grid_template_columns == b.grid_template_columns &&
         a.grid_row_names == b.grid_row_names && a.grid_column_names == b.grid_column_names &&
         a.grid_template_areas == b.grid_template_areas && a.grid_auto_rows == b.grid_auto_rows &&
         a.grid_auto_columns == b.grid_auto_columns && a.grid_auto_flow == b.grid_auto_flow &&
         a.grid_row.start == b.grid_row.start && a.grid_row.end == b.grid_row.end &&
         a.grid_column.start == b.grid_column.start && a.grid_column.end == b.grid_column.end;
}

namespace detail {

// Insets are not looked at: a style whose only percentage is left at 50% gives false here, and
// false from fixed_box as well.
bool percent_sized(const Style& s) {
  auto pct = [](auto v) { return v.unit == Unit::Percent; };
  auto sides = [&](const auto& x) {
    return pct(x.left) || pct(x.right) || pct(x.top) || pct(x.bottom);
  };
  auto size = [&](const auto& x) { return pct(x.width) || pct(x.height); };
  return size(s.size) || size(s.min_size) || size(s.max_size) || sides(s.margin) ||
         sides(s.padding) || sides(s.border);
}

// Insets count here, unlike in percent_sized, because resolve_box stores them in the box too.
bool fixed_box(const Style& s) {
  auto pct = [](auto v) { return v.unit == Unit::Percent; };
  auto sides = [&](const auto& x) {
    return pct(x.left) || pct(x.right) || pct(x.top) || pct(x.bottom);
  };
  auto size = [&](const auto& x) { return pct(x.width) || pct(x.height); };
  return !size(s.size) && !size(s.min_size) && !size(s.max_size) && !sides(s.margin) &&
         !sides(s.padding) && !sides(s.border) && !sides(s.inset);
}

ResolvedBox resolve_box(const Style& s, Size<OptF> parent) {
  ResolvedBox b;
  b.padding = resolve_sides(s.padding, parent.width);
  b.border = resolve_sides(s.border, parent.width);
  b.margin = resolve_sides(s.margin, parent.width);
  b.inset = resolve_inset(s.inset, parent);
  // Padding and border must be resolved first: a content-box style has their sum added to its
  // sizes, so width 100 with 10 of padding and 1 of border on both sides becomes 122.
  b.sizes = resolve_sizes(s, parent, sum_axes(b.padding + b.border));
  return b;
}

void derive_from_style(Node& node, ItemData& item, const Style& s) {
  node.percent_sized = percent_sized(s);
  node.free_sized = free_sized(s);
  node.auto_sized = auto_sized(s);
  node.fixed_box = fixed_box(s);
  node.display = s.display;
  // Filled by position, so the order must stay that of ItemStyle's members. flex_grow, flex_shrink
  // and scrollbar_width are all floats, and swapping two of them would still compile.
  item.style = {s.display,
                s.position,
                s.box_sizing,
                s.overflow,
                s.align_self,
                {.top = s.margin.top.is_auto(),
                 .right = s.margin.right.is_auto(),
                 .bottom = s.margin.bottom.is_auto(),
                 .left = s.margin.left.is_auto()},
                s.flex_basis,
                s.flex_grow,
                s.flex_shrink,
                s.scrollbar_width,
                s.aspect_ratio,
                {s.size.width.is_auto(), s.size.height.is_auto()},
                s.max_size};
  // Without a parent size a percentage padding becomes 0 and a percentage width or inset absent,
  // so this box holds for a real parent only where fixed_box is set.
  item.box = resolve_box(s, {});
  // Only positive zeros: the terms they stand for are then folded away exactly.
  auto zero = [](const Sides<float>& x) {
    // -0.0f == 0.0f is true, but the sign bit makes negative zero fail this test.
    return std::bit_cast<std::uint32_t>(x.left) == 0 &&
           std::bit_cast<std::uint32_t>(x.right) == 0 && std::bit_cast<std::uint32_t>(x.top) == 0 &&
           std::bit_cast<std::uint32_t>(x.bottom) == 0;
  };
  const Point<float> gutter = scrollbar_gutter(s);
  // Reads fixed_box, free_sized and item.box, so it must follow their assignments. A fixed size or
  // a fixed margin does not stop a box from being plain.
  node.plain_box = node.fixed_box && node.free_sized && zero(item.box.padding) &&
                   zero(item.box.border) && std::bit_cast<std::uint32_t>(gutter.x) == 0 &&
                   std::bit_cast<std::uint32_t>(gutter.y) == 0;
}

// A percentage limit counts as set even where it would resolve to absent.
bool free_sized(const Style& s) {
  return !s.aspect_ratio && s.min_size.width.is_auto() && s.min_size.height.is_auto() &&
         s.max_size.width.is_auto() && s.max_size.height.is_auto();
}

bool auto_sized(const Style& s) {
  return free_sized(s) && s.size.width.is_auto() && s.size.height.is_auto();
}

Size<OptF> apply_aspect_ratio(Size<OptF> s, std::optional<float> ratio) {
  // A zero, negative, NaN or infinite ratio is ignored, which also keeps the division below from
  // dividing by zero.
  if (!ratio || !(*ratio > 0.0f) || !std::isfinite(*ratio)) return s;
  // The ratio is width over height: width 200 at ratio 2 gives height 100. With both sides or
  // neither present, the size is returned as it came.
  if (s.width && !s.height) return {s.width, *s.width / *ratio};
  if (s.height && !s.width) return {*s.height * *ratio, s.height};
  return s;
}

ResolvedSizes resolve_sizes_with_ratio(const Style& s, Size<OptF> parent, Size<float> adjust) {
  auto one = [&](Size<LengthOrAuto> d) {
    // The ratio applies before the adjustment, so it holds for the content box of a content-box
    // style: width 200 at ratio 2 with 20 of padding per axis gives 220 by 120, not 220 by 110.
    return add(apply_aspect_ratio(resolve(d, parent), s.aspect_ratio), adjust);
  };
  ResolvedSizes r{one(s.size), one(s.min_size), one(s.max_size)};
  // A limit transferred through the aspect ratio never overrides a definite size of its own.
  const Size<OptF> own_min = add(resolve(s.min_size, parent), adjust);
  const Size<OptF> own_max = add(resolve(s.max_size, parent), adjust);
  // Only the style's own width counts, not one derived from the ratio. With width 300, max height
  // 50 and ratio 2, the transferred maximum width of 100 is dropped; a percentage width with no
  // parent width does not resolve and keeps it.
  if (resolve(s.size.width, parent.width)) {
    r.min.width = own_min.width;
    r.max.width = own_max.width;
  }
  if (resolve(s.size.height, parent.height)) {
    r.min.height = own_min.height;
    r.max.height = own_max.height;
  }
  return r;
}

}  // namespace detail
}  // namespace plat::layout
