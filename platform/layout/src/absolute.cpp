// Absolutely positioned boxes: sized against their containing block, from their own sizes or
// from two opposite insets, else shrink-to-fit in the room the insets leave; auto margins
// share what is left between two set insets.
#include "internal.hpp"

namespace plat::layout::detail {
namespace {

// Auto margins of one axis whose two insets are set take the free room (equally when both are
// auto, the start one never negative).
void resolve_auto_margins(OptF start_inset, OptF end_inset, OptF ms, OptF me, float& rs, float& re,
                          float extent, float size) {
  if (!start_inset || !end_inset || (ms && me)) return;
  const float free =
      extent - *start_inset - *end_inset - size - ms.value_or(0.0f) - me.value_or(0.0f);
  if (!ms && !me) {
    rs = std::max(free, 0.0f) / 2.0f;
    re = free - rs;
  } else if (!ms) {
    rs = free;
  } else {
    re = free;
  }
}

}  // namespace

AbsoluteBox layout_absolute_box(Context& cx, Index child, Size<float> area, Size<OptF> parent) {
  const Style& s = cx.style(child);
  AbsoluteBox box;
  const Sides<OptF> margin = resolve_margin(s.margin, area.width);
  box.padding = resolve_sides(s.padding, area.width);
  box.border = resolve_sides(s.border, area.width);
  const Size<float> pb_sum = sum_axes(box.padding + box.border);
  box.inset = resolve_inset(s.inset, some(area));
  const Sides<OptF>& in = box.inset;
  ResolvedSizes r = resolve_sizes(s, some(area), pb_sum);
  r.min = max_of(or_else(r.min, some(pb_sum)), pb_sum);
  Size<OptF> known = clamp(r.size, r.min, r.max);
  // Both insets of an axis fix the size in that axis.
  if (!known.width && in.left && in.right) {
    known.width = std::max(area.width - margin.left.value_or(0.0f) - margin.right.value_or(0.0f) -
                               *in.left - *in.right,
                           0.0f);
    known = clamp(apply_aspect_ratio(known, s.aspect_ratio), r.min, r.max);
  }
  if (!known.height && in.top && in.bottom) {
    known.height = std::max(area.height - margin.top.value_or(0.0f) - margin.bottom.value_or(0.0f) -
                                *in.top - *in.bottom,
                            0.0f);
    known = clamp(apply_aspect_ratio(known, s.aspect_ratio), r.min, r.max);
  }
  // Shrink-to-fit inside the room the insets leave.
  const Size<float> room{area.width - in.left.value_or(0.0f) - in.right.value_or(0.0f) -
                             margin.left.value_or(0.0f) - margin.right.value_or(0.0f),
                         area.height - in.top.value_or(0.0f) - in.bottom.value_or(0.0f) -
                             margin.top.value_or(0.0f) - margin.bottom.value_or(0.0f)};
  const LayoutOutput out =
      cx.perform_child(child, known, parent,
                       {AvailableSpace::definite(clamp(room.width, r.min.width, r.max.width)),
                        AvailableSpace::definite(clamp(room.height, r.min.height, r.max.height))},
                       SizingMode::InherentSize, {false, false});
  box.size = value_or(clamp(known, r.min, r.max), out.size);
  box.content_size = out.content_size;
  box.margin = {.top = margin.top.value_or(0.0f),
                .right = margin.right.value_or(0.0f),
                .bottom = margin.bottom.value_or(0.0f),
                .left = margin.left.value_or(0.0f)};
  resolve_auto_margins(in.left, in.right, margin.left, margin.right, box.margin.left,
                       box.margin.right, area.width, box.size.width);
  resolve_auto_margins(in.top, in.bottom, margin.top, margin.bottom, box.margin.top,
                       box.margin.bottom, area.height, box.size.height);
  return box;
}

float place_absolute(OptF start_inset, OptF end_inset, float margin_start, float margin_end,
                     float extent, float size, float static_position) {
  if (start_inset) return *start_inset + margin_start;
  if (end_inset) return extent - size - *end_inset - margin_end;
  return static_position;
}

}  // namespace plat::layout::detail
