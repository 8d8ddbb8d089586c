// Block layout: children stacked vertically, widths stretched to the container, vertical
// margins collapsing as CSS collapses them, and absolutely positioned children placed
// against the padding box.
#include <cmath>
#include <vector>

#include "internal.hpp"

namespace plat::layout::detail {
namespace {

// Lays out a block container in one pass over a shared vector of items. compute_block settles the
// box's own size, collects the displayed children as items and stacks the in-flow ones; a full
// layout then places the absolute ones. The stacking writes static positions and collapse flags
// into the items, and the absolute pass and the final result read them, so it must run first.
// Margins that show through an edge travel up as margin sets rather than lengths, so an ancestor
// can still collapse them with its own.
struct BlockItem {
  Index node = 0;
  Size<OptF> size{};
  Size<OptF> min_size{};
  Size<OptF> max_size{};
  Point<Overflow> overflow{};
  Position position = Position::Relative;
  Sides<LengthOrAuto> inset{};
  Margins margin{};
  Sides<float> padding{};
  Sides<float> border{};
  Size<float> pb_sum{};
  Point<float> static_position{};
  bool can_collapse_through = false;
};

// Extents are measured from the container's border-box corner, and the height includes its insets.
// Both margin sets are filled even when the container's edges do not collapse; compute_block
// decides whether they leave the box.
struct InFlowResult {
  Size<float> content{};
  float height = 0.0f;
  MarginSet first_top{};
  MarginSet last_bottom{};
};

// Children with display none get no item, so later passes never meet them and compute_block has to
// hide them itself. An axis of inner is empty while the container's size in it is still open.
std::vector<BlockItem> generate_items(Context& cx, Index node, Size<OptF> inner) {
  std::vector<BlockItem> items;
  items.reserve(cx.children(node).size());
  for (Index c : cx.children(node)) {
    const Style& s = cx.style(c);
    if (s.display == Display::None) continue;
    BlockItem& it = items.emplace_back();
    it.node = c;
    it.padding = resolve_sides(s.padding, inner.width);
    it.border = resolve_sides(s.border, inner.width);
    it.pb_sum = sum_axes(it.padding + it.border);
    const ResolvedSizes r = resolve_sizes(s, inner, it.pb_sum);
    it.size = r.size;
    it.min_size = r.min;
    it.max_size = r.max;
    it.overflow = s.overflow;
    it.position = s.position;
    // Insets and margins stay unresolved here because the container's final width may not be known
    // yet; layout_in_flow resolves them once it is.
    it.inset = s.inset;
    it.margin = s.margin;
  }
  return items;
}

float content_based_width(Context& cx, const std::vector<BlockItem>& items,
                          AvailableSpace available) {
  float widest = 0.0f;
  for (const BlockItem& it : items) {
    if (it.position == Position::Absolute) continue;
    const Size<OptF> known = clamp(it.size, it.min_size, it.max_size);
    float width = 0.0f;
    if (known.width) {
      width = *known.width;
    } else {
      // The child is measured in the room beside its margins, which are then added back: with 300
      // available and margins of 10 on each side it is offered 280, and a result of 280 counts as
      // 300.
      const float margins = horizontal(resolve_sides(it.margin, available.as_option()));
      width = cx.measure_child(it.node, known, {std::nullopt, std::nullopt},
                               {sub(available, margins), AvailableSpace::min_content()},
                               SizingMode::InherentSize)
                  .width +
              margins;
    }
    widest = std::max(widest, std::max(width, it.pb_sum.width));
  }
  return widest;
}

// Stacks the in-flow children; only a full layout (mode PerformLayout) writes their boxes, so
// sizing a block leaves the boxes of its last layout untouched.
InFlowResult layout_in_flow(Context& cx, RunMode mode, std::vector<BlockItem>& items,
                            float outer_width, const Sides<float>& inset, Line<bool> own_collapse) {
  const float inner_width = outer_width - horizontal(inset);
  const Size<OptF> parent{outer_width, std::nullopt};
  InFlowResult res;
  // Bottom edge of the last child that did not collapse through. Its bottom margin is not
  // included: it waits in active until the next child's top margin is known.
  float committed_y = inset.top;
  float y_for_absolute = inset.top;
  MarginSet active{};
  // Holds until the first in-flow child that margins cannot pass through; up to there, child
  // margins also belong to the container's top edge.
  bool collapsing_with_first = true;

  for (BlockItem& it : items) {
    if (it.position == Position::Absolute) {
      // Kept for layout_absolute, which falls back on it in an axis without insets. The child
      // takes no room: neither the committed position nor the pending margins change.
      it.static_position = {inset.left, y_for_absolute};
      continue;
    }
    const Sides<OptF> margin = resolve_margin(it.margin, outer_width);
    const float fixed_x_margins = margin.left.value_or(0.0f) + margin.right.value_or(0.0f);
    // Block boxes stretch to the container's width unless they have a width of their own.
    Size<OptF> known = it.size;
    // Auto margins count as zero while stretching: an inner width of 300 with margins of 10 and 20
    // gives 270, before the limits apply.
    known.width = clamp(known.width.value_or(inner_width - fixed_x_margins), it.min_size.width,
                        it.max_size.width);
    known = clamp(known, it.min_size, it.max_size);

    LayoutInput child_in;
    child_in.run_mode = mode;
    child_in.sizing_mode = SizingMode::InherentSize;
    child_in.known_dimensions = known;
    child_in.parent_size = parent;
    child_in.available_space = {AvailableSpace::definite(inner_width - fixed_x_margins),
                                AvailableSpace::min_content()};
    child_in.vertical_margins_are_collapsible = {true, true};
    const LayoutOutput out = cx.layout_child(it.node, child_in);
    // The child's result may carry margins of its own descendants that showed through its edges;
    // they join its own margin in one set instead of being added to it.
    const MarginSet top_set = out.top_margin.with(margin.top.value_or(0.0f));
    const MarginSet bottom_set = out.bottom_margin.with(margin.bottom.value_or(0.0f));

    // Horizontal auto margins share the free width; vertical ones are zero in block flow.
    const float free_x = std::max(0.0f, inner_width - out.size.width - fixed_x_margins);
    // With an inner width of 300 and a child 200 wide, two auto margins get 50 each; a single one
    // opposite a margin of 20 gets the whole 80. A child that is too wide leaves them at zero.
    const int auto_count = (margin.left ? 0 : 1) + (margin.right ? 0 : 1);
    const float auto_x = auto_count > 0 ? free_x / static_cast<float>(auto_count) : 0.0f;
    const Sides<float> used_margin{.top = top_set.resolve(),
                                   .right = margin.right.value_or(auto_x),
                                   .bottom = bottom_set.resolve(),
                                   .left = margin.left.value_or(auto_x)};

    const OptF in_left = resolve(it.inset.left, inner_width);
    const OptF in_right = resolve(it.inset.right, inner_width);
    const OptF in_top = resolve(it.inset.top, std::nullopt);
    const OptF in_bottom = resolve(it.inset.bottom, std::nullopt);
    // Left wins over right and top over bottom; the losing side counts only when the other is
    // unset, and then with its sign turned. The shift moves this box alone, since the committed
    // position never includes it.
    const Point<float> relative{in_left ? *in_left : (in_right ? -*in_right : 0.0f),
                                in_top ? *in_top : (in_bottom ? -*in_bottom : 0.0f)};

    // Zero while the margin leaves through the container's own top edge, or it would count both
    // inside and outside. Otherwise it collapses with the pending margins: 20 below the last child
    // and 30 above this one give 30, not 50.
    const float y_margin =
        collapsing_with_first && own_collapse.start ? 0.0f : active.with(used_margin.top).resolve();
    it.can_collapse_through = out.margins_can_collapse_through;
    it.static_position = {inset.left, committed_y + active.resolve()};

    Layout l;
    l.location = {inset.left + relative.x + used_margin.left, committed_y + relative.y + y_margin};
    l.size = out.size;
    l.content_size = out.content_size;
    l.padding = it.padding;
    l.border = it.border;
    l.margin = used_margin;
    if (mode == RunMode::PerformLayout) cx.set_layout(it.node, l);

    // A child that clips contributes only its own box; the overflow of any other child widens the
    // content extent.
    const bool clips = it.overflow.x != Overflow::Visible || it.overflow.y != Overflow::Visible;
    const Size<float> extent = clips ? out.size : max_of(out.size, out.content_size);
    res.content.width = std::max(res.content.width, l.location.x + extent.width);
    res.content.height = std::max(res.content.height, l.location.y + extent.height);

    if (collapsing_with_first) {
      res.first_top = res.first_top.with(top_set);
      // A child that collapses through joins its top and bottom margins, so both reach the
      // container's top edge and the next child may still add its own.
      if (it.can_collapse_through) {
        res.first_top = res.first_top.with(bottom_set);
      } else {
        collapsing_with_first = false;
      }
    }
    // Nothing is committed for a collapsed-through child; its margins just join the pending set.
    // Any other child has used that set up in y_margin, so its bottom margins replace it. From 0,
    // a child 40 tall with 20 below, then one 50 tall with 30 above, puts the second at 70 and
    // commits 120.
    if (it.can_collapse_through) {
      active = active.with(top_set).with(bottom_set);
      y_for_absolute = committed_y + out.size.height + y_margin;
    } else {
      committed_y += out.size.height + y_margin;
      active = bottom_set;
      y_for_absolute = committed_y + active.resolve();
    }
  }

  res.last_bottom = active;
  // The last pending margin adds to the height only if it does not leave through the bottom edge.
  // Negative margins can pull the sum below zero, hence the floor that follows.
  committed_y += inset.bottom + (own_collapse.end ? 0.0f : active.resolve());
  res.height = std::max(0.0f, committed_y);
  return res;
}

// The area's origin lies at offset inside the border box, and the boxes written are relative to
// the border box.
Size<float> layout_absolute(Context& cx, const std::vector<BlockItem>& items, Size<float> area,
                            Point<float> offset) {
  Size<float> content{};
  for (const BlockItem& it : items) {
    if (it.position != Position::Absolute) continue;
    const AbsoluteBox box = layout_absolute_box(cx, it.node, area, some(area));
    const Sides<float>& m = box.margin;
    const Size<float> size = box.size;
    Layout l;
    // Static positions already count from the border box, so the offset is taken off inside the
    // call and added back outside: static x 12, left margin 5 and offset 2 pass 15 in and give 17.
    // The margin is added by hand there because place_absolute adds it only for set insets.
    l.location = {
        offset.x + place_absolute(box.inset.left, box.inset.right, m.left, m.right, area.width,
                                  size.width, it.static_position.x + m.left - offset.x),
        offset.y + place_absolute(box.inset.top, box.inset.bottom, m.top, m.bottom, area.height,
                                  size.height, it.static_position.y + m.top - offset.y)};
    l.size = size;
    l.content_size = box.content_size;
    l.padding = box.padding;
    l.border = box.border;
    l.margin = m;
    cx.set_layout(it.node, l);
    content.width = std::max(content.width, l.location.x + size.width);
    content.height = std::max(content.height, l.location.y + size.height);
  }
  return content;
}

}  // namespace

// Both run modes share the width and stacking steps, so a sizing run and a full layout of the same
// input agree. A sizing run returns before absolute and hidden children are touched.
LayoutOutput compute_block(Context& cx, Index node, const LayoutInput& in) {
  const Style& s = cx.style(node);
  const OptF pw = in.parent_size.width;
  const Sides<float> padding = resolve_sides(s.padding, pw);
  const Sides<float> border = resolve_sides(s.border, pw);
  const Size<float> pb_sum = sum_axes(padding + border);
  const ResolvedSizes r = resolve_sizes(s, in.parent_size, pb_sum);

  Size<OptF> known = in.known_dimensions;
  if (in.sizing_mode == SizingMode::InherentSize) {
    const Size<OptF> min_max = min_over_max(r);
    // A block box without a width of its own fills the definite available width.
    const Size<OptF> stretch{
        sub(in.available_space.width.as_option(), horizontal(resolve_sides(s.margin, pw))),
        std::nullopt};
    // The first size present wins: the caller's, then the one from the limits, then the clamped
    // style size, then the stretch. With 400 available and 20 of margins the stretch is 380.
    // Height has no stretch and may stay open for the stacking to decide.
    known = max_of(or_else(known, or_else(or_else(min_max, clamp(r.size, r.min, r.max)), stretch)),
                   pb_sum);
  }
  const Point<float> gutter = scrollbar_gutter(s);
  Sides<float> inset = padding + border;
  inset.right += gutter.x;
  inset.bottom += gutter.y;
  const bool scrolls = is_scroll_container(s.overflow.x) || is_scroll_container(s.overflow.y);
  // An edge lets child margins through only if the caller allows it and no scrolling, absolute
  // position, padding or border separates them. The bottom edge also needs an open height, as a
  // set one detaches it from the last child.
  const Line<bool> own_collapse{
      in.vertical_margins_are_collapsible.start && !scrolls && s.position == Position::Relative &&
          padding.top == 0.0f && border.top == 0.0f,
      in.vertical_margins_are_collapsible.end && !scrolls && s.position == Position::Relative &&
          padding.bottom == 0.0f && border.bottom == 0.0f && !r.size.height};
  const bool blocks_collapse_through =
      s.display != Display::Block || scrolls || s.position == Position::Absolute ||
      padding.top > 0.0f || padding.bottom > 0.0f || border.top > 0.0f || border.bottom > 0.0f ||
      (r.size.height && *r.size.height > 0.0f) || (r.min.height && *r.min.height > 0.0f);

  // Sizing may skip the children only when their margins cannot show through this box.
  const bool sized_alone = in.run_mode == RunMode::ComputeSize && !own_collapse.start &&
                           !own_collapse.end && blocks_collapse_through;
  if (sized_alone && known.width && known.height) {
    return LayoutOutput::of_size({*known.width, *known.height});
  }

  std::vector<BlockItem> items = generate_items(cx, node, sub(known, sum_axes(inset)));

  float outer_width = 0.0f;
  if (known.width) {
    outer_width = *known.width;
  } else {
    const float w =
        content_based_width(cx, items, sub(in.available_space.width, horizontal(inset))) +
        horizontal(inset);
    outer_width = std::max(clamp(w, r.min.width, r.max.width), pb_sum.width);
  }
  // The children were needed only for the width, so the stacking can be skipped.
  if (sized_alone && known.height) return LayoutOutput::of_size({outer_width, *known.height});

  // Percentages of padding and border now resolve against the final width.
  const Sides<float> padding2 = resolve_sides(s.padding, outer_width);
  const Sides<float> border2 = resolve_sides(s.border, outer_width);
  Sides<float> inset2 = padding2 + border2;
  inset2.right += gutter.x;
  inset2.bottom += gutter.y;
  const InFlowResult flow =
      layout_in_flow(cx, in.run_mode, items, outer_width, inset2, own_collapse);
  const float outer_height = std::max(
      known.height.value_or(clamp(flow.height, r.min.height, r.max.height)), pb_sum.height);
  const Size<float> size{outer_width, outer_height};
  if (in.run_mode == RunMode::ComputeSize) {
    LayoutOutput out = LayoutOutput::of_size(size);
    out.top_margin = own_collapse.start ? flow.first_top : MarginSet{};
    out.bottom_margin = own_collapse.end ? flow.last_bottom : MarginSet{};
    // Stays true without in-flow children, so an empty block with nothing to block collapsing lets
    // margins pass straight through.
    bool all_through = true;
    for (const BlockItem& it : items) {
      if (it.position != Position::Absolute && !it.can_collapse_through) all_through = false;
    }
    out.margins_can_collapse_through = !blocks_collapse_through && all_through;
    return out;
  }

  // The padding box less the scrollbar gutter: 200 wide with borders of 2 and a gutter of 15
  // leaves 181. The gutter sits at the right and bottom, so the offset is the border alone.
  const Size<float> area{size.width - horizontal(border2) - gutter.x,
                         size.height - vertical(border2) - gutter.y};
  const Size<float> absolute = layout_absolute(cx, items, area, {border2.left, border2.top});
  // Hiding resets the boxes of the whole subtree, which could otherwise keep values from a layout
  // in which it was displayed.
  for (Index c : cx.children(node)) {
    if (cx.style(c).display == Display::None) cx.hide(c);
  }

  bool all_through = true;
  for (const BlockItem& it : items) {
    if (it.position != Position::Absolute && !it.can_collapse_through) all_through = false;
  }
  LayoutOutput out;
  out.size = size;
  out.content_size = max_of(flow.content, absolute);
  // Margins are handed up only where the edge collapses; elsewhere the stacking has already
  // counted them in the height.
  out.top_margin = own_collapse.start ? flow.first_top : MarginSet{};
  out.bottom_margin = own_collapse.end ? flow.last_bottom : MarginSet{};
  out.margins_can_collapse_through = !blocks_collapse_through && all_through;
  return out;
}

}  // namespace plat::layout::detail
