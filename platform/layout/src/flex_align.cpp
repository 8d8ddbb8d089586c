// Flexbox, second half: cross sizes of items and lines, main and cross alignment, the final
// placement of every item, and absolutely positioned children of a flex container.
#include <cmath>

#include "flex.hpp"

namespace plat::layout::detail::flex {
namespace {

// Settles the cross axis of a flex container whose items already have their main sizes and lines,
// then turns the sizes and offsets into locations. Results pass from step to step through the
// shared Item, FlexLine and Constants records, so order matters: hypothetical cross sizes feed the
// baselines, both feed the line sizes, and the line sizes feed the used sizes of stretched items.
// Auto margins and alignment offsets come next, because they divide whatever those sizes leave
// over. The placement pass adds the offsets up, while absolutely positioned children need just the
// container's final sizes.
float pb_cross(const Item& it, bool row) {
  return cross_sum(it.padding, row) + cross_sum(it.border, row);
}

bool cross_margins_auto(const Item& it, bool row) {
  return cross_start(it.margin_is_auto, row) || cross_end(it.margin_is_auto, row);
}

// Whether the item's used cross size is its line's, whatever its own content asks.
bool stretched(const Item& it, const ItemStyle& s, bool row) {
  // An auto margin on either cross side takes the free room instead of the item, and a cross size
  // that is not auto wins over stretching. The hypothetical pass skips measuring on the strength
  // of this test and determine_used_cross_size does the stretching by it, so both have to get the
  // same answer.
  return it.align_self == AlignItems::Stretch && !cross_margins_auto(it, row) &&
         cross_of(s.size_is_auto, row);
}

// Whether the item takes part in its line's baseline alignment.
bool baseline_aligned(const Item& it, bool row) {
  // An auto cross margin absorbs the room that a baseline shift would use, so such an item drops
  // out of the aligned group.
  return it.align_self == AlignItems::Baseline && !cross_margins_auto(it, row);
}

// Offset of an item in its line's cross axis by align-self; `line_baseline` is where the line's
// baseline-aligned items put their shared baseline.
float cross_alignment(AlignItems align, float free_space, float line_baseline, float baseline,
                      const Constants& k) {
  // Start and End are fixed to the physical edges, while FlexStart and FlexEnd trade places under
  // reversed wrapping: with 30 free, FlexStart gives 30 there and Start still gives 0. Free space
  // may be negative, so a centred item too large by 20 gets -10 and overflows both edges equally.
  switch (align) {
    case AlignItems::Start:
      return 0.0f;
    case AlignItems::End:
      return free_space;
    case AlignItems::FlexEnd:
      return k.wrap_reverse ? 0.0f : free_space;
    case AlignItems::Center:
      return free_space / 2.0f;
    case AlignItems::Baseline:
      // Moves the item until its own baseline meets the shared one: a line baseline of 24 and an
      // item baseline of 18 give a shift of 6.
      return line_baseline - baseline;
    case AlignItems::FlexStart:
    case AlignItems::Stretch:
      // A stretched item can still be smaller than its line, for instance when a maximum size
      // stops it, and then it rests at the flex start.
      return k.wrap_reverse ? free_space : 0.0f;
  }
  return 0.0f;
}

}  // namespace

namespace {

// Compiled once per direction, like the main-axis passes.
template <bool row>
void hypothetical_cross_sizes(Context& cx, const FlexLine& line, std::vector<Item>& items,
                              const Constants& k, Size<AvailableSpace> available,
                              Size<OptF> node_size) {
  // A single line in a container of definite cross size is as large as the container, and a
  // stretched item then as large as the line: its hypothetical size is never read.
  const bool line_fixed = !k.wrap && cross_of(node_size, row);
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    const float pb = pb_cross(it, row);
    const OptF lo = cross_of(it.min_size, row);
    const OptF hi = cross_of(it.max_size, row);
    // Padding and border are applied after the limits, so they win even over a maximum: a size of
    // 50 with a maximum of 40 and 48 of padding and border ends at 48. Without a preferred size
    // the value stays empty and the branches below decide.
    const OptF cross = max_of(clamp(cross_of(it.size, row), lo, hi), pb);
    float inner = 0.0f;
    if (cross) {
      inner = *cross;
    } else if (line_fixed && stretched(it, cx.item_style(it.node), row)) {
      // Padding and border merely stand in here, which saves a measuring call for the child.
      inner = pb;
    } else {
      // The child is offered the room left beside its margins, narrowed to its own limits, so that
      // its content is measured against a size it could really take. A definite room is then
      // raised to at least the padding and border.
      AvailableSpace cross_space = sub(cross_of(available, row), cross_sum(it.margin, row));
      cross_space = clamp(cross_space, lo, hi);
      if (cross_space.is_definite()) cross_space.value = std::max(cross_space.value, pb);
      // The main size is passed as known because the content's cross size depends on it, as text
      // height depends on the width it wraps at. The cross size is left open, being the answer
      // sought.
      const Size<OptF> known = from_main_cross(OptF(main_of(it.target, row)), OptF(), row);
      const Size<AvailableSpace> space = from_main_cross(
          AvailableSpace::definite(main_of(k.container_size, row)), cross_space, row);
      const Size<float> measured =
          cx.measure_child(it.node, known, k.node_inner_size, space, SizingMode::ContentSize);
      // The limits are applied once more to the result, since the room offered above is no bound
      // on what the content measures.
      inner = std::max(clamp(cross_of(measured, row), lo, hi), pb);
    }
    cross_of(it.hypothetical_inner, row) = inner;
    cross_of(it.hypothetical_outer, row) = inner + cross_sum(it.margin, row);
  }
}

}  // namespace

// Handles a single line per call and reads the main component of each item's target, which has to
// be set for that line beforehand.
void determine_hypothetical_cross_size(Context& cx, const FlexLine& line, std::vector<Item>& items,
                                       const Constants& k, Size<AvailableSpace> available,
                                       Size<OptF> node_size) {
  if (k.row) {
    hypothetical_cross_sizes<true>(cx, line, items, k, available, node_size);
  } else {
    hypothetical_cross_sizes<false>(cx, line, items, k, available, node_size);
  }
}

// Stores the distance from an item's outer cross-start edge, margin included, to its baseline. It
// lays children out at their hypothetical cross size, so that has to be known, and
// calculate_cross_size needs the result to make room for the shifts.
void calculate_baselines(Context& cx, Size<OptF> node_size, Size<AvailableSpace> available,
                         const std::vector<FlexLine>& lines, std::vector<Item>& items,
                         const Constants& k) {
  if (!k.row) {
    // A horizontal item has no baseline across a column: the browser synthesizes one at the
    // left edge of its border box, so aligned items line up their left edges.
    for (Item& it : items) {
      // With left margins of 5 and 12 the shared baseline becomes 12, the items shift by 7 and 0,
      // and once the margins are added both border boxes start at 12.
      if (baseline_aligned(it, false)) it.baseline = it.margin.left;
    }
    return;
  }
  for (const FlexLine& line : lines) {
    std::size_t count = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      if (items[i].align_self == AlignItems::Baseline) ++count;
    }
    // Aligning needs at least two items, so a lone one is spared an extra layout. Its baseline
    // stays 0, which makes its shift 0 in an ordinary line and leaves it at the start.
    if (count <= 1) continue;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (it.align_self != AlignItems::Baseline) continue;
      // A full layout is used rather than a measurement because the baseline is wanted as well as
      // the size. The width is the used one and the height still hypothetical; place_items lays
      // the child out again at its final size.
      const LayoutOutput out = cx.perform_child(
          it.node, {it.target.width, it.hypothetical_inner.height}, k.node_inner_size,
          {AvailableSpace::definite(k.container_size.width),
           set(available.height, node_size.height)},
          SizingMode::ContentSize, {false, false});
      // A child that reports no baseline uses its bottom border edge. At height 40 with a top
      // margin of 5, a first baseline at 30 is stored as 35, and a missing one as 45.
      it.baseline = out.first_baseline.value_or(out.size.height) + it.margin.top;
    }
  }
}

// Without wrapping the first line is indexed directly, so the caller has to pass at least one line
// in that case.
void calculate_cross_size(std::vector<FlexLine>& lines, const std::vector<Item>& items,
                          Size<OptF> node_size, const Constants& k) {
  const bool row = k.row;
  const float inset = cross_sum(k.content_box_inset, row);
  const OptF lo = cross_of(k.min_size, row);
  const OptF hi = cross_of(k.max_size, row);
  // A single line in a container of definite cross size takes the container's inner size.
  if (!k.wrap && cross_of(node_size, row)) {
    // The limits describe the outer size, so they are applied before the inset is removed: 200
    // with a maximum of 150 and an inset of 20 gives a line of 130. An inset larger than the
    // container gives 0.
    lines[0].cross_size = std::max(clamp(*cross_of(node_size, row), lo, hi) - inset, 0.0f);
    return;
  }
  for (FlexLine& line : lines) {
    float max_baseline = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      // Items that were given no baseline still hold 0 and do not affect the maximum.
      max_baseline = std::max(max_baseline, items[i].baseline);
    }
    float size = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items[i];
      // A baseline-aligned item needs its outer size plus the distance it is moved. Row items 40
      // and 50 tall with baselines at 30 and 20 need 40 and 60, so the line becomes 60 although
      // neither item is that tall.
      float outer = cross_of(it.hypothetical_outer, row);
      // A column's unwrapped line is as wide as its widest item, as the browser sizes it: the
      // shifts of baseline alignment widen only wrapped lines.
      if (baseline_aligned(it, row) && (row || k.wrap)) outer += max_baseline - it.baseline;
      size = std::max(size, outer);
    }
    line.cross_size = size;
  }
  // The container will be held to its limits later, so its single line has to respect them now for
  // stretched items to fill it. Content of 60 in a container with a minimum of 120 and an inset of
  // 20 gives a line of 100.
  if (!k.wrap) lines[0].cross_size = clamp(lines[0].cross_size, sub(lo, inset), sub(hi, inset));
}

void handle_align_content_stretch(std::vector<FlexLine>& lines, Size<OptF> node_size,
                                  const Constants& k) {
  if (k.align_content != AlignContent::Stretch) return;
  const bool row = k.row;
  const OptF lo = cross_of(k.min_size, row);
  const OptF hi = cross_of(k.max_size, row);
  // When the cross size is unknown the minimum takes its place, since the container will be at
  // least that large and its lines can already grow to fill it.
  const OptF outer = clamp(cross_of(node_size, row) ? cross_of(node_size, row) : lo, lo, hi);
  const float min_inner =
      outer ? std::max(*outer - cross_sum(k.content_box_inset, row), 0.0f) : 0.0f;
  float total = gap_sum(cross_of(k.gap, row), lines.size());
  for (const FlexLine& line : lines)
    total += line.cross_size;
  // Lines grow by equal amounts whatever their size, and are left alone when they already fill the
  // room. Lines of 50 and 70 with a gap of 10 in an inner size of 200 leave 70, so they become 85
  // and 105.
  if (total < min_inner) {
    const float extra = (min_inner - total) / static_cast<float>(lines.size());
    for (FlexLine& line : lines)
      line.cross_size += extra;
  }
}

// Reads the final line sizes, so any growth from handle_align_content_stretch has to be in place
// first. Items that are not stretched keep their hypothetical size.
void determine_used_cross_size(Context& cx, const std::vector<FlexLine>& lines,
                               std::vector<Item>& items, const Constants& k) {
  const bool row = k.row;
  for (const FlexLine& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      const ItemStyle& s = cx.item_style(it.node);
      float cross = cross_of(it.hypothetical_inner, row);
      if (stretched(it, s, row)) {
        // Stretching honours max sizes without transferring them through the aspect ratio.
        const float pb = pb_cross(it, row);
        OptF hi = resolve(cross_of(s.max_size, row), cross_of(k.node_inner_size, row));
        // Under content-box sizing the maximum leaves out padding and border, while the size it
        // limits includes them, so a maximum of 100 with 20 of padding and border becomes 120.
        if (hi && s.box_sizing == BoxSizing::ContentBox) *hi += pb;
        // The margins have to fit in the line too: a line of 100 with margins of 5 and 5 leaves
        // 90, and a maximum of 80 reduces that to 80. Padding and border remain the floor.
        cross = std::max(
            clamp(line.cross_size - cross_sum(it.margin, row), cross_of(it.min_size, row), hi), pb);
      }
      cross_of(it.target, row) = cross;
      // Kept in step with the target, because the cross free space is later computed from the
      // outer size.
      cross_of(it.outer_target, row) = cross + cross_sum(it.margin, row);
    }
  }
}

void distribute_remaining_free_space(const std::vector<FlexLine>& lines, std::vector<Item>& items,
                                     const Constants& k) {
  const bool row = k.row;
  for (const FlexLine& line : lines) {
    const std::size_t count = line.end - line.begin;
    float used = gap_sum(main_of(k.gap, row), count);
    int auto_margins = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      used += main_of(items[i].outer_target, row);
      // Auto margins are counted by side, so an item with both main margins auto receives two
      // shares.
      auto_margins += main_start(items[i].margin_is_auto, row) ? 1 : 0;
      auto_margins += main_end(items[i].margin_is_auto, row) ? 1 : 0;
    }
    const float free = main_of(k.inner_container_size, row) - used;
    // Auto margins take positive free space ahead of justify-content: 60 free over three auto
    // sides gives 20 to each. When the items overflow, these margins keep their value and
    // justify-content decides.
    if (free > 0.0f && auto_margins > 0) {
      const float share = free / static_cast<float>(auto_margins);
      for (std::size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        if (main_start(it.margin_is_auto, row)) main_start(it.margin, row) = share;
        if (main_end(it.margin_is_auto, row)) main_end(it.margin, row) = share;
      }
      continue;
    }
    const AlignContent mode =
        alignment_fallback(free, count, k.justify_content.value_or(AlignContent::FlexStart));
    // Items are placed from the physical start, so a reversed line is walked backwards.
    for (std::size_t n = 0; n < count; ++n) {
      // For a reversed line covering items 3 to 5 the walk visits 5, 4, 3. The item visited first
      // stands nearest the physical start and therefore gets the leading space.
      const std::size_t i = k.reverse ? line.end - 1 - n : line.begin + n;
      items[i].offset_main =
          alignment_offset(free, count, main_of(k.gap, row), mode, k.reverse, n == 0);
    }
  }
}

// Besides the auto margins this also applies align-self, to items with no auto cross margin. It
// needs the used outer sizes and final line sizes, from which it takes the free room.
void resolve_cross_axis_auto_margins(const std::vector<FlexLine>& lines, std::vector<Item>& items,
                                     const Constants& k) {
  const bool row = k.row;
  for (const FlexLine& line : lines) {
    float max_baseline = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      max_baseline = std::max(max_baseline, items[i].baseline);
    }
    float line_baseline = max_baseline;
    if (k.wrap_reverse) {
      // Reversed wrapping swaps the line's cross start and end: the aligned group sits at its end.
      float max_descent = 0.0f;  // past the baseline
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Item& it = items[i];
        if (baseline_aligned(it, row)) {
          max_descent = std::max(max_descent, cross_of(it.outer_target, row) - it.baseline);
        }
      }
      // In a line of 100, outer sizes of 40 and 50 with baselines at 30 and 20 reach 10 and 30
      // past them. The shared baseline lands at 70, the items are offset by 40 and 50, and the
      // deeper one ends exactly at 100.
      line_baseline = line.cross_size - max_descent;
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      const float free = line.cross_size - cross_of(it.outer_target, row);
      const bool start_auto = cross_start(it.margin_is_auto, row);
      const bool end_auto = cross_end(it.margin_is_auto, row);
      if (start_auto && end_auto) {
        // Positive room is halved. When the item is too large the start margin is 0 and the end
        // margin takes the whole negative remainder, so with -20 free the item stays at the line's
        // start and overflows at the end.
        cross_start(it.margin, row) = std::max(free, 0.0f) / 2.0f;
        cross_end(it.margin, row) = free - std::max(free, 0.0f) / 2.0f;
      } else if (start_auto) {
        cross_start(it.margin, row) = std::max(free, 0.0f);
      } else if (end_auto) {
        cross_end(it.margin, row) = free;
      } else {
        it.offset_cross = cross_alignment(it.align_self, free, line_baseline, it.baseline, k);
      }
    }
  }
}

// Writes the container's outer and inner cross sizes into the constants, which align_lines and the
// absolute children read afterwards. The returned total leaves out the gaps; align_lines subtracts
// those itself.
float determine_container_cross_size(const std::vector<FlexLine>& lines, Size<OptF> node_size,
                                     Constants& k) {
  const bool row = k.row;
  float total = 0.0f;
  for (const FlexLine& line : lines)
    total += line.cross_size;
  const float inset = cross_sum(k.content_box_inset, row);
  const float gutter = row ? k.scrollbar_gutter.y : k.scrollbar_gutter.x;
  // A known size wins over the content, the limits apply to either, and the floor is padding and
  // border without the scroll bar gutter. Lines of 50 and 70, a gap of 10 and an inset of 20 come
  // to 150.
  const float outer =
      std::max(clamp(cross_of(node_size, row)
                         .value_or(total + gap_sum(cross_of(k.gap, row), lines.size()) + inset),
                     cross_of(k.min_size, row), cross_of(k.max_size, row)),
               inset - gutter);
  cross_of(k.container_size, row) = outer;
  cross_of(k.inner_container_size, row) = std::max(outer - inset, 0.0f);
  return total;
}

void align_lines(std::vector<FlexLine>& lines, const Constants& k, float total_cross) {
  const std::size_t count = lines.size();
  const float gap = cross_of(k.gap, k.row);
  const float free = cross_of(k.inner_container_size, k.row) - total_cross - gap_sum(gap, count);
  // A single-line container packs its line at the start: align-content does not apply.
  const AlignContent mode =
      k.wrap ? alignment_fallback(free, count, k.align_content) : AlignContent::FlexStart;
  for (std::size_t n = 0; n < count; ++n) {
    // Under reversed wrapping the last line stands first physically, so it receives the leading
    // space. An offset counts from the end of the line before it, which is why place_items has to
    // walk the lines in the same order.
    const std::size_t i = k.wrap_reverse ? count - 1 - n : n;
    lines[i].offset_cross = alignment_offset(free, count, gap, mode, k.wrap_reverse, n == 0);
  }
}

namespace {

// Visits lines and items in the physical order in which their offsets were given out, so two
// running sums are enough. They start at the content box inset, which makes locations relative to
// the container's outer edge. The result is the furthest right and bottom extent reached.
template <bool row>
Size<float> place_items(Context& cx, std::vector<FlexLine>& lines, std::vector<Item>& items,
                        const Constants& k) {
  Size<float> content{};
  float offset_cross = cross_start(k.content_box_inset, row);
  for (std::size_t ln = 0; ln < lines.size(); ++ln) {
    FlexLine& line = lines[k.wrap_reverse ? lines.size() - 1 - ln : ln];
    float offset_main = main_start(k.content_box_inset, row);
    const std::size_t count = line.end - line.begin;
    for (std::size_t n = 0; n < count; ++n) {
      Item& it = items[k.reverse ? line.end - 1 - n : line.begin + n];
      const LayoutOutput out = cx.perform_child(it.node, some(it.target), k.node_inner_size,
                                                {AvailableSpace::definite(k.container_size.width),
                                                 AvailableSpace::definite(k.container_size.height)},
                                                SizingMode::ContentSize, {false, false});
      // A start inset wins over an end inset, and an end inset pushes the other way: 10 at the end
      // alone moves the item by -10.
      const OptF rel_main = main_start(it.inset, row) ? main_start(it.inset, row)
                            : main_end(it.inset, row) ? OptF(-*main_end(it.inset, row))
                                                      : std::nullopt;
      const OptF rel_cross = cross_start(it.inset, row) ? cross_start(it.inset, row)
                             : cross_end(it.inset, row) ? OptF(-*cross_end(it.inset, row))
                                                        : std::nullopt;
      const float pos_main =
          offset_main + it.offset_main + main_start(it.margin, row) + rel_main.value_or(0.0f);
      const float pos_cross = offset_cross + line.offset_cross + it.offset_cross +
                              cross_start(it.margin, row) + rel_cross.value_or(0.0f);
      Layout& l = cx.layout_of(it.node);
      l.location = row ? Point<float>{pos_main, pos_cross} : Point<float>{pos_cross, pos_main};
      l.size = out.size;
      l.content_size = out.content_size;
      l.padding = it.padding;
      l.border = it.border;
      l.margin = it.margin;
      // From here on the baseline is measured from the container's top edge.
      it.baseline = l.location.y + out.first_baseline.value_or(out.size.height);

      // The relative shift is left out of the running sum, so it moves this item without
      // disturbing those after it.
      offset_main += it.offset_main + main_sum(it.margin, row) + main_of(out.size, row);
      // An item that clips adds just its own box to the extent. One 100 tall with content of 160
      // counts as 160 when its overflow is visible and as 100 otherwise.
      const bool clips = it.overflow.x != Overflow::Visible || it.overflow.y != Overflow::Visible;
      const Size<float> extent = clips ? out.size : max_of(out.size, out.content_size);
      content.width = std::max(content.width, l.location.x + extent.width);
      content.height = std::max(content.height, l.location.y + extent.height);
    }
    offset_cross += line.offset_cross + line.cross_size;
  }
  return content;
}

}  // namespace

Size<float> final_layout_pass(Context& cx, std::vector<FlexLine>& lines, std::vector<Item>& items,
                              const Constants& k) {
  return k.row ? place_items<true>(cx, lines, items, k) : place_items<false>(cx, lines, items, k);
}

// Runs on the container's final sizes. The area is the padding box less the scroll bar gutter, and
// positions are worked out relative to its start.
Size<float> layout_absolute_children(Context& cx, Index node, const Constants& k) {
  const bool row = k.row;
  const Size<float> area{k.container_size.width - horizontal(k.border) - k.scrollbar_gutter.x,
                         k.container_size.height - vertical(k.border) - k.scrollbar_gutter.y};
  Size<float> content{};
  for (Index c : cx.children(node)) {
    const ItemStyle& item = cx.item_style(c);
    if (item.display == Display::None || item.position != Position::Absolute) continue;
    const Style& s = cx.style(c);
    const AbsoluteBox box = layout_absolute_box(cx, c, area, k.node_inner_size);
    const Size<float> size = box.size;
    const Sides<float>& m = box.margin;

    // An axis without insets puts the box where it would stand as the container's sole item.
    auto static_main = [&] {
      const float inner = main_of(k.inner_container_size, row);
      const float free = inner - main_of(size, row) - main_sum(m, row);
      const AlignContent mode =
          alignment_fallback(free, 1, k.justify_content.value_or(AlignContent::FlexStart));
      // Taking the border out of the inset gives the content box's start measured from the padding
      // edge, where the area begins.
      return main_start(k.content_box_inset, row) - main_start(k.border, row) +
             alignment_offset(free, 1, 0.0f, mode, k.reverse, true) + main_start(m, row);
    };
    auto static_cross = [&] {
      const float inner = cross_of(k.inner_container_size, row);
      const float free = inner - cross_of(size, row) - cross_sum(m, row);
      // A sole box has no line to share a baseline with, so baseline alignment is treated as
      // flex-start. With 200 inside, a centred box of 50 gets an offset of 75, or 85 after a start
      // padding of 10.
      const AlignItems align = s.align_self.value_or(k.align_items);
      return cross_start(k.content_box_inset, row) - cross_start(k.border, row) +
             cross_alignment(align == AlignItems::Baseline ? AlignItems::FlexStart : align, free,
                             0.0f, 0.0f, k) +
             cross_start(m, row);
    };
    const float sx = row ? static_main() : static_cross();
    const float sy = row ? static_cross() : static_main();
    Layout l;
    // The border is added back because locations count from the container's outer edge, while the
    // area starts inside the border.
    l.location = {k.border.left + place_absolute(box.inset.left, box.inset.right, m.left, m.right,
                                                 area.width, size.width, sx),
                  k.border.top + place_absolute(box.inset.top, box.inset.bottom, m.top, m.bottom,
                                                area.height, size.height, sy)};
    l.size = size;
    l.content_size = box.content_size;
    l.padding = box.padding;
    l.border = box.border;
    l.margin = m;
    cx.set_layout(c, l);
    content.width = std::max(content.width, l.location.x + size.width);
    content.height = std::max(content.height, l.location.y + size.height);
  }
  return content;
}

}  // namespace plat::layout::detail::flex
