// Flexbox, first half: the container's constants, the items, their flex base sizes, the
// lines, the container's main size and the resolution of flexible lengths. The entry point
// runs both halves in the order of the CSS flex layout algorithm.
#include "flex.hpp"

#include <cmath>
#include <limits>

namespace plat::layout::detail {
namespace flex {
namespace {

// Works out the main size of a flex container and its items, then hands over to the cross-axis and
// placement steps. compute_flexbox fills a Constants, one Item per in-flow child and a list of
// FlexLine index ranges into the item vector; each step reads what earlier steps stored there, so
// their order matters. Base sizes must exist before lines are collected, and the container's main
// size before flexible lengths are resolved. A minimum size that needs a child measurement can be
// left pending in its item until a shrinking item makes it matter.
Constants compute_constants(const Style& s, const ResolvedBox& box, Size<OptF> known) {
  Constants k;
  k.row = s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse;
  k.reverse = s.flex_direction == FlexDirection::RowReverse ||
              s.flex_direction == FlexDirection::ColumnReverse;
  k.wrap = s.flex_wrap != FlexWrap::NoWrap;
  k.wrap_reverse = s.flex_wrap == FlexWrap::WrapReverse;
  k.margin = box.margin;
  const Sides<float> padding = box.padding;
  k.border = box.border;
  k.min_size = box.sizes.min;
  k.max_size = box.sizes.max;
  k.align_items = s.align_items.value_or(AlignItems::Stretch);
  k.align_content = s.align_content.value_or(AlignContent::Stretch);
  k.justify_content = s.justify_content;
  k.scrollbar_gutter = scrollbar_gutter(s);
  k.content_box_inset = padding + k.border;
  // The scrollbar gutter counts as inset on the right and bottom sides. container_main_size takes
  // it out again where it needs plain padding and border.
  k.content_box_inset.right += k.scrollbar_gutter.x;
  k.content_box_inset.bottom += k.scrollbar_gutter.y;
  k.node_outer_size = known;
  k.node_inner_size = sub(known, sum_axes(k.content_box_inset));
  // On an axis whose inner size is still open, a percentage gap resolves against zero here.
  // compute_flexbox resolves the main gap again once that size is found.
  k.gap = {resolve_or_zero(s.gap.width, k.node_inner_size.width.value_or(0.0f)),
           resolve_or_zero(s.gap.height, k.node_inner_size.height.value_or(0.0f))};
  return k;
}

// A known size is a border-box size, so just the inset comes off it and the outer space is
// ignored: a known width of 300 with an inset of 20 gives 280. Without one, margins come off too:
// outer space 500, margins 10 and inset 20 leave 470.
Size<AvailableSpace> determine_available_space(Size<OptF> known, Size<AvailableSpace> outer,
                                               const Constants& k) {
  auto axis = [&](OptF size, AvailableSpace space, float margins, float inset) {
    if (size) return AvailableSpace::definite(*size - inset);
    return sub(sub(space, margins), inset);
  };
  return {axis(known.width, outer.width, horizontal(k.margin), horizontal(k.content_box_inset)),
          axis(known.height, outer.height, vertical(k.margin), vertical(k.content_box_inset))};
}

// A child's available cross space, limited by its own min and max cross sizes.
inline AvailableSpace child_cross_space(AvailableSpace cross, const Item& item, bool row) {
  // The space covers the item's margin box, so its limits must grow by the margins before they are
  // compared. With a space of 200, a maximum of 100 and margins of 10, the child is offered 110.
  const float margins = cross_sum(item.margin, row);
  const OptF lo = add(cross_of(item.min_size, row), margins);
  const OptF hi = add(cross_of(item.max_size, row), margins);
  switch (cross.kind) {
    case AvailableKind::Definite:
      return AvailableSpace::definite(clamp(cross.value, lo, hi));
    // An intrinsic request becomes definite when the item has the matching limit, a minimum for
    // min-content and a maximum for max-content. Otherwise the request is passed on as it is.
    case AvailableKind::MinContent:
      return lo ? AvailableSpace::definite(*lo) : cross;
    case AvailableKind::MaxContent:
      return hi ? AvailableSpace::definite(*hi) : cross;
  }
  return cross;
}

// A stretched item with an auto cross size knows its cross size from the available space.
inline Size<OptF> child_known(const Item& item, AvailableSpace cross_space, bool row) {
  OptF cross = cross_of(item.size, row);
  if (item.align_self == AlignItems::Stretch && !cross) {
    cross = sub(cross_space.as_option(), cross_sum(item.margin, row));
  }
  // The main size is left empty on purpose, since the callers measure the child to find it.
  return from_main_cross(OptF(), cross, row);
}

// Each item counts with the larger of its base size and minimum, plus margins, and at least its
// padding and border. A base of 50, minimum of 80, margins of 10 and padding and border of 20
// count as 90.
float longest_line_of_bases(const std::vector<FlexLine>& lines, const std::vector<Item>& items,
                            const Constants& k) {
  float longest = 0.0f;
  for (const FlexLine& line : lines) {
    float total = gap_sum(main_of(k.gap, k.row), line.end - line.begin);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Item& it = items[i];
      const float pb = main_sum(it.padding, k.row) + main_sum(it.border, k.row);
      total +=
          std::max(std::max(it.flex_basis, it.resolved_min_main) + main_sum(it.margin, k.row), pb);
    }
    longest = std::max(longest, total);
  }
  return longest;
}

// The max-content (or min-content) contribution of one item to its container's main size.
template <bool row>
float content_contribution(Context& cx, Item& it, Size<AvailableSpace> available,
                           const Constants& k) {
  const float margins = main_sum(it.margin, row);
  const OptF style_min = main_of(it.min_size, row);
  const OptF style_pref = main_of(it.size, row);
  const OptF style_max = main_of(it.max_size, row);
  const OptF clamping_basis = max_of(OptF(it.flex_basis), style_pref);
  // An item that cannot shrink has its base size as a floor, and one that cannot grow has it as a
  // ceiling. With grow 0 and shrink 1, a base of 100 limits the item from above and leaves it free
  // to go below.
  const OptF basis_min = it.flex_shrink == 0.0f ? clamping_basis : std::nullopt;
  const OptF basis_max = it.flex_grow == 0.0f ? clamping_basis : std::nullopt;
  const float min_main =
      std::max(max_of(style_min, basis_min).value_or(basis_min.value_or(it.resolved_min_main)),
               it.resolved_min_main);
  const float max_main = min_of(style_max, basis_max)
                             .value_or(basis_max.value_or(std::numeric_limits<float>::infinity()));

  // These exits avoid a measurement when the limits already decide the result. For example, an
  // item with size and base size 200, grow 0 and no maximum gets a ceiling of 200, which is not
  // above its preferred size, so 200 plus margins is returned unless the floor is higher.
  if (style_pref && (max_main <= min_main || max_main <= *style_pref)) {
    return std::max(std::min(*style_pref, max_main), min_main) + margins;
  }
  if (max_main <= min_main) return min_main + margins;
  // A scroll container's content can overflow inside it and need not widen the parent, so its base
  // size stands in. Scrolling on either axis is enough here, while flex_base_sizes looks at the
  // main axis alone.
  if (is_scroll_container(it.overflow.x) || is_scroll_container(it.overflow.y)) {
    return it.flex_basis + margins;
  }
  AvailableSpace cross = cross_of(available, row);
  if (cross.is_definite() && cross_of(k.node_inner_size, row)) {
    cross.value = *cross_of(k.node_inner_size, row);
  }
  cross = child_cross_space(cross, it, row);
  const AvailableSpace main_space = main_of(available, row);
  // With the container's main size open, the parent size is the one the base size was
  // measured against; the same spaces and sizing mode then make the same request.
  const bool asked_before = it.base_measured && main_space.kind == it.base_main_kind &&
                            cross.kind == it.base_cross.kind &&
                            (!cross.is_definite() || cross.value == it.base_cross.value) &&
                            cx.sizing_for(it.node, SizingMode::InherentSize) ==
                                cx.sizing_for(it.node, SizingMode::ContentSize);
  const Size<float> measured =
      asked_before
          ? it.base_content
          : cx.measure_child(it.node, child_known(it, cross, row), k.node_inner_size,
                             from_main_cross(main_space, cross, row), SizingMode::InherentSize);
  const float content = main_of(measured, row) + margins;
  const float inset = main_sum(k.content_box_inset, row);
  if (row) return std::max(clamp(content, style_min, style_max), inset);
  // A column also counts the base size before the limits apply. With no limits and a small inset,
  // content of 40 and a base of 60 give 60 in a column but 40 in a row.
  return std::max(clamp(std::max(content, it.flex_basis), style_min, style_max), inset);
}

}  // namespace

// Replaces modes that share out space when there is none to share or just one entry to place.
// Start ignores a reversed direction in alignment_offset, while FlexStart follows it: SpaceBetween
// with three entries and -20 free becomes Start, but with one entry and 50 free it becomes
// FlexStart. Modes such as Center and End pass through unchanged.
AlignContent alignment_fallback(float free_space, std::size_t count, AlignContent mode) {
  if (count <= 1 || free_space <= 0.0f) {
    switch (mode) {
      case AlignContent::Stretch:
      case AlignContent::SpaceBetween:
        return free_space <= 0.0f ? AlignContent::Start : AlignContent::FlexStart;
      case AlignContent::SpaceAround:
      case AlignContent::SpaceEvenly:
        return free_space <= 0.0f ? AlignContent::Start : AlignContent::Center;
      default:
        break;
    }
  }
  return mode;
}

// Gives the space to put before one entry: a leading offset for the first, the gap plus a share of
// the free space for the rest. With 60 free, three entries and a gap of 10, SpaceBetween gives 0
// then 40, SpaceAround 10 then 30, and SpaceEvenly 15 then 25. With one entry SpaceBetween must be
// asked for the first offset alone, as the other branch divides by the count minus one.
float alignment_offset(float free_space, std::size_t count, float gap, AlignContent mode,
                       bool reversed, bool first) {
  const auto n = static_cast<float>(count);
  if (first) {
    switch (mode) {
      case AlignContent::Start:
      case AlignContent::Stretch:
      case AlignContent::SpaceBetween:
        return 0.0f;
      case AlignContent::FlexStart:
        return reversed ? free_space : 0.0f;
      case AlignContent::End:
        return free_space;
      case AlignContent::FlexEnd:
        return reversed ? 0.0f : free_space;
      case AlignContent::Center:
        return free_space / 2.0f;
      // With negative free space both of these modes centre the entries, so that the overflow is
      // split between the two sides: -20 gives an offset of -10.
      case AlignContent::SpaceAround:
        return free_space >= 0.0f ? free_space / n / 2.0f : free_space / 2.0f;
      case AlignContent::SpaceEvenly:
        return free_space >= 0.0f ? free_space / (n + 1.0f) : free_space / 2.0f;
    }
    return 0.0f;
  }
  // Overflow must not eat into the gaps, so negative free space counts as zero between entries.
  const float free = std::max(free_space, 0.0f);
  switch (mode) {
    case AlignContent::SpaceBetween:
      return gap + free / (n - 1.0f);
    case AlignContent::SpaceAround:
      return gap + free / n;
    case AlignContent::SpaceEvenly:
      return gap + free / (n + 1.0f);
    default:
      return gap;
  }
}

void generate_items(Context& cx, Index node, const Constants& k, std::vector<Item>& items) {
  const auto& kids = cx.children(node);
  items.clear();
  items.reserve(kids.size());
  ResolvedBox scratch;
  for (Index c : kids) {
    const ItemStyle& s = cx.item_style(c);
    // Children skipped here are still dealt with at the end of compute_flexbox: absolute ones by
    // layout_absolute_children, undisplayed ones by the hide call. An item's index can therefore
    // differ from its child's position.
    if (s.position == Position::Absolute || s.display == Display::None) continue;
    items.emplace_back(c, cx.box(c, k.node_inner_size, scratch), s, k.align_items);
  }
}

// Does the measurement that flex_base_sizes put off. The flag is cleared first, so repeated calls
// cost nothing and callers need not check it. A min-content size of 120 with a specified size of
// 80 gives a minimum of 80; a maximum of 60 lowers that to 60, and padding and border of 70 would
// raise it to 70.
void resolve_auto_min(Context& cx, Item& it, const Constants& k) {
  if (!it.min_pending) return;
  it.min_pending = false;
  const bool row = k.row;
  const Size<OptF> child_parent = from_main_cross(OptF(), cross_of(k.node_inner_size, row), row);
  const float pb_main = main_sum(it.padding, row) + main_sum(it.border, row);
  const float min_content = main_of(
      cx.measure_child(it.node, child_known(it, it.min_cross_space, row), child_parent,
                       from_main_cross(AvailableSpace::min_content(), it.min_cross_space, row),
                       SizingMode::ContentSize),
      row);
  it.resolved_min_main = std::max(
      min_of(min_of(min_content, main_of(it.size, row)), main_of(it.max_size, row)), pb_main);
}

namespace {

// The per-item passes are compiled once per direction (row: the main axis is horizontal), so
// that choosing an item's main or cross value costs nothing.
template <bool row>
void flex_base_sizes(Context& cx, const Constants& k, Size<AvailableSpace> available,
                     std::vector<Item>& items) {
  for (Item& it : items) {
    const ItemStyle& s = cx.item_style(it.node);
    const Size<OptF> child_parent = from_main_cross(OptF(), cross_of(k.node_inner_size, row), row);
    const AvailableSpace cross_space = child_cross_space(cross_of(available, row), it, row);
    const Size<OptF> known = child_known(it, cross_space, row);

    const float pb_main = main_sum(it.padding, row) + main_sum(it.border, row);
    OptF basis = resolve(s.flex_basis, main_of(k.node_inner_size, row));
    // From here on base sizes include padding and border, so a content-box basis of 100 with
    // padding and border of 20 becomes 120.
    if (basis && s.box_sizing == BoxSizing::ContentBox) *basis += pb_main;

    // A definite flex basis or main size is the base size (an aspect ratio has already turned
    // a definite cross size into a main size); otherwise the item's max-content size.
    const bool from_size = !basis && main_of(it.size, row);
    if (!basis) basis = main_of(it.size, row);
    // This stays false for a min-content measurement as well as for a definite basis. In both
    // cases the automatic minimum is resolved at once below, because the base size says nothing
    // about it: a flex basis of 0 with a minimum of 80 must already give a hypothetical size of 80
    // when lines are collected.
    const bool measured = !basis && main_of(available, row).kind != AvailableKind::MinContent;
    if (!basis) {
      const AvailableSpace main_space = main_of(available, row).kind == AvailableKind::MinContent
                                            ? AvailableSpace::min_content()
                                            : AvailableSpace::max_content();
      it.base_content =
          cx.measure_child(it.node, known, child_parent,
                           from_main_cross(main_space, cross_space, row), SizingMode::ContentSize);
      // The result is kept together with the spaces it was measured in, so that
      // content_contribution can recognise the same request and skip measuring again.
      it.base_measured = true;
      it.base_main_kind = main_space.kind;
      it.base_cross = cross_space;
      basis = main_of(it.base_content, row);
    }
    // Browsers floor the base size at the item's padding and border.
    it.flex_basis = std::max(*basis, pb_main);
    // The base size without padding and border is what weights shrinking, since those parts cannot
    // shrink.
    it.inner_flex_basis = it.flex_basis - pb_main;

    // The automatic minimum size: zero for scroll containers, else the content size
    // suggestion capped by the specified size and the maximum.
    OptF style_min = main_of(it.min_size, row);
    if (!style_min) {
      const Overflow o = row ? it.overflow.x : it.overflow.y;
      if (is_scroll_container(o)) style_min = 0.0f;
    }
    if (style_min) {
      it.resolved_min_main = *style_min;
    } else {
      it.min_cross_space = cross_space;
      it.min_pending = true;
      // A provisional value that holds until resolve_auto_min runs. Code that takes an item below
      // its base size has to call that function before relying on this field.
      it.resolved_min_main = pb_main;
      // A content-based base size is at least the min-content size, and a base size from the
      // main size at least the minimum it caps; either way the minimum matters only once the
      // item shrinks below its base size: measure it then.
      if (!measured && !from_size) resolve_auto_min(cx, it, k);
    }
    // The hypothetical size is the base size within its limits, before any flexing. It decides
    // where lines break and whether a line grows or shrinks. A base of 300 with a maximum of 200
    // and margins of 10 gives 200 inner and 210 outer.
    const float hypo =
        clamp(it.flex_basis, std::max(it.resolved_min_main, pb_main), main_of(it.max_size, row));
    main_of(it.hypothetical_inner, row) = hypo;
    main_of(it.hypothetical_outer, row) = hypo + main_sum(it.margin, row);
  }
}

}  // namespace

void determine_flex_base_size(Context& cx, const Constants& k, Size<AvailableSpace> available,
                              std::vector<Item>& items) {
  if (k.row) {
    flex_base_sizes<true>(cx, k, available, items);
  } else {
    flex_base_sizes<false>(cx, k, available, items);
  }
}

// Splits the items, in order, into half-open index ranges that cover all of them. There is always
// at least one line: an empty container gets the range 0 to 0, so a later step must check the
// range before it reads an item.
void collect_lines(const Constants& k, Size<AvailableSpace> available, std::vector<Item>& items,
                   std::vector<FlexLine>& lines) {
  lines.clear();
  if (!k.wrap || items.empty()) {
    lines.push_back({0, items.size()});
    return;
  }
  AvailableSpace space = main_of(available, k.row);
  // A container with an open main size still wraps at its maximum. The inset comes off because
  // item sizes are compared with the inner space.
  if (!space.is_definite() && main_of(k.max_size, k.row)) {
    space = AvailableSpace::definite(*main_of(k.max_size, k.row) -
                                     main_sum(k.content_box_inset, k.row));
  }
  if (space.kind == AvailableKind::MaxContent) {
    lines.push_back({0, items.size()});
    return;
  }
  // Min-content takes every chance to wrap, so each item gets a line of its own.
  if (space.kind == AvailableKind::MinContent) {
    for (std::size_t i = 0; i < items.size(); ++i)
      lines.push_back({i, i + 1});
    return;
  }
  const float gap = main_of(k.gap, k.row);
  std::size_t begin = 0;
  while (begin < items.size()) {
    float length = 0.0f;
    std::size_t end = begin;
    for (; end < items.size(); ++end) {
      length += main_of(items[end].hypothetical_outer, k.row) + (end == begin ? 0.0f : gap);
      // The first item of a line is accepted even when it is too long. Without that test the range
      // would be empty and the outer loop would never advance. With a space of 100, a gap of 10
      // and items of 40, 40 and 30, the length runs 40, 90, 130, so the third item starts a new
      // line.
      if (length > space.value && end != begin) break;
    }
    lines.push_back({begin, end});
    begin = end;
  }
}

namespace {

template <bool row>
void container_main_size(Context& cx, Size<AvailableSpace> available, std::vector<FlexLine>& lines,
                         std::vector<Item>& items, Constants& k) {
  const float inset = main_sum(k.content_box_inset, row);
  float outer = 0.0f;
  if (main_of(k.node_outer_size, row)) {
    outer = *main_of(k.node_outer_size, row);
  } else {
    // The sum of the items' contributions on one line, each being its base size moved towards
    // its min- or max-content contribution (by the main space kind in `a`).
    auto line_sum = [&](std::size_t begin, std::size_t end, Size<AvailableSpace> a) {
      float sum = gap_sum(main_of(k.gap, row), end - begin);
      for (std::size_t i = begin; i < end; ++i) {
        Item& it = items[i];
        const float diff = content_contribution<row>(cx, it, a, k) - it.flex_basis;
        float contribution = 0.0f;
        if (diff > 0.0f) {
          // The two factors cancel apart from rounding, so a growing item ends at its
          // contribution: a base of 50 and a contribution of 80 add 80 to the sum.
          contribution = diff / std::max(1.0f, it.flex_grow) * std::max(1.0f, it.flex_grow);
        } else if (diff < 0.0f) {
          const float scaled = std::max(1.0f, it.flex_shrink * it.inner_flex_basis);
          contribution = diff / scaled * (std::max(1.0f, it.flex_shrink) * it.inner_flex_basis);
        }
        it.content_flex_fraction = diff;
        sum += it.flex_basis + contribution;
      }
      return sum;
    };
    // An intrinsic size never wraps: all items count as one line.
    auto intrinsic = [&](AvailableSpace main_space) {
      const Size<AvailableSpace> a = from_main_cross(main_space, cross_of(available, row), row);
      return line_sum(0, items.size(), a) + inset;
    };
    const AvailableSpace space = main_of(available, row);
    if (space.is_definite()) {
      // Shrink-to-fit: the max-content size when it fits, else the room, but never less than
      // the min-content size.
      const float room = space.value + inset;
      if (lines.size() > 1) {
        outer = std::max(longest_line_of_bases(lines, items, k) + inset, room);
      } else {
        outer = intrinsic(AvailableSpace::max_content());
        if (outer > room) outer = std::max(intrinsic(AvailableSpace::min_content()), room);
      }
    } else if (space.kind == AvailableKind::MinContent && k.wrap) {
      // The lines are already broken here, one item each unless a maximum main size supplied a
      // definite space, so the longest line sets the size.
      outer = longest_line_of_bases(lines, items, k) + inset;
    } else {
      outer = intrinsic(space);
    }
  }
  // Taking the gutter back out of the inset leaves padding and border, which the size may not go
  // below even when the maximum is smaller: a maximum of 20 with padding of 15 on both sides gives
  // 30. The gutter may then not fit, which is why the inner size is floored at zero.
  outer = std::max(clamp(outer, main_of(k.min_size, row), main_of(k.max_size, row)),
                   inset - (row ? k.scrollbar_gutter.x : k.scrollbar_gutter.y));
  const float inner = std::max(outer - inset, 0.0f);
  main_of(k.container_size, row) = outer;
  main_of(k.inner_container_size, row) = inner;
  // Storing the result as the node's own size makes the main axis definite for the steps that
  // follow, such as flexible_lengths.
  main_of(k.node_inner_size, row) = inner;
  main_of(k.node_outer_size, row) = outer;
}

}  // namespace

void determine_container_main_size(Context& cx, Size<AvailableSpace> available,
                                   std::vector<FlexLine>& lines, std::vector<Item>& items,
                                   Constants& k) {
  if (k.row) {
    container_main_size<true>(cx, available, lines, items, k);
  } else {
    container_main_size<false>(cx, available, lines, items, k);
  }
}

namespace {

template <bool row>
void flexible_lengths(Context& cx, const FlexLine& line, std::vector<Item>& items,
                      const Constants& k) {
  const float gaps = gap_sum(main_of(k.gap, row), line.end - line.begin);
  const float inner = main_of(k.node_inner_size, row).value_or(0.0f);

  // The line grows or shrinks according to its hypothetical sizes, and this choice holds for all
  // rounds. With an inner size of 300, a sum of 240 means growing and 340 means shrinking. On an
  // exact match the hypothetical sizes are final.
  float hypothetical_sum = gaps;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    hypothetical_sum += main_of(items[i].hypothetical_outer, row);
  }
  const bool growing = hypothetical_sum < inner;
  const bool shrinking = hypothetical_sum > inner;
  // Shrinking takes items below their base size, where pending minimums start to count, so they
  // are measured before the rounds begin.
  if (shrinking) {
    for (std::size_t i = line.begin; i < line.end; ++i)
      resolve_auto_min(cx, items[i], k);
  }

  // Items that cannot flex keep their hypothetical size.
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    const float hypo = main_of(it.hypothetical_inner, row);
    main_of(it.target, row) = hypo;
    it.frozen = false;
    // An item already stopped by a limit in the line's direction is frozen too. In a growing line,
    // a base of 300 cut to 200 by its maximum can take no more space; in a shrinking line the same
    // goes for an item raised by its minimum.
    if ((!growing && !shrinking) || (growing && it.flex_grow == 0.0f) ||
        (shrinking && it.flex_shrink == 0.0f) || (growing && it.flex_basis > hypo) ||
        (shrinking && it.flex_basis < hypo)) {
      it.frozen = true;
    }
    main_of(it.outer_target, row) = hypo + main_sum(it.margin, row);
  }
  if (!growing && !shrinking) return;

  // One pass gives a round's sums over the unfrozen items and the space the line uses; the
  // pass that freezes items gives the next round's.
  struct Round {
    float used = 0.0f;
    bool any_unfrozen = false;
    float sum_grow = 0.0f;
    float sum_shrink = 0.0f;
    float sum_scaled_shrink = 0.0f;
  };
  auto tally = [&](Round& r, const Item& it) {
    if (it.frozen) {
      r.used += main_of(it.outer_target, row);
      return;
    }
    // An unfrozen item counts with its base size and not its last target, because each round
    // shares out the space afresh.
    r.used += it.flex_basis + main_sum(it.margin, row);
    r.any_unfrozen = true;
    r.sum_grow += it.flex_grow;
    r.sum_shrink += it.flex_shrink;
    r.sum_scaled_shrink += it.inner_flex_basis * it.flex_shrink;
  };
  Round round{gaps};
  for (std::size_t i = line.begin; i < line.end; ++i)
    tally(round, items[i]);
  // Taken once, before any round, since the rule for factor sums below one refers to the space
  // free at the start.
  const float initial_free = inner - round.used;

  // Each round freezes at least one item, because a nonzero total needs a violation of the same
  // sign and a zero total freezes all. That is what ends the loop.
  while (round.any_unfrozen) {
    const float sum_grow = round.sum_grow;
    const float sum_scaled_shrink = round.sum_scaled_shrink;
    float free = inner - round.used;
    const float factor_sum = growing ? sum_grow : round.sum_shrink;
    // Factors that add up to less than one use just that part of the space. One item with base 100
    // and grow 0.5 in an inner size of 300 takes 100 of the 200 free and ends at 200.
    if (factor_sum < 1.0f) {
      const float scaled = initial_free * factor_sum;
      if (std::abs(scaled) < std::abs(free)) free = scaled;
    }

    // False for zero as well as for infinite or undefined values; the targets then stay as they
    // were and are merely clamped.
    const bool distribute = std::isnormal(free);
    float total_violation = 0.0f;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (it.frozen) continue;
      if (distribute) {
        if (growing && sum_grow > 0.0f) {
          // With 80 free, two items of base 100 and grow factors 1 and 3 get 20 and 60, ending at
          // 120 and 160.
          main_of(it.target, row) = it.flex_basis + free * (it.flex_grow / sum_grow);
        } else if (shrinking && sum_scaled_shrink > 0.0f) {
          // Larger items give up more. Inner base sizes of 200 and 100 with equal shrink factors
          // share -60 as -40 and -20.
          const float scaled = it.inner_flex_basis * it.flex_shrink;
          main_of(it.target, row) = it.flex_basis + free * (scaled / sum_scaled_shrink);
        }
      }
      const float pb = main_sum(it.padding, row) + main_sum(it.border, row);
      const float target = main_of(it.target, row);
      if (target < it.flex_basis) resolve_auto_min(cx, it, k);
      const float clamped =
          std::max(clamp(target, it.resolved_min_main, main_of(it.max_size, row)), pb);
      // Positive when a minimum raised the item, negative when a maximum cut it.
      it.violation = clamped - target;
      main_of(it.target, row) = clamped;
      main_of(it.outer_target, row) = clamped + main_sum(it.margin, row);
      total_violation += it.violation;
    }
    round = Round{gaps};
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (!it.frozen) {
        // The sign of the total picks which side to freeze; the other items try again with the
        // corrected space. Take two items of base 100 and grow 1 in 300, the first with a maximum
        // of 120: both aim for 150, the first is cut by 30 and frozen, and the second then gets
        // the remaining 80 and ends at 180.
        if (total_violation > 0.0f) {
          it.frozen = it.violation > 0.0f;
        } else if (total_violation < 0.0f) {
          it.frozen = it.violation < 0.0f;
        } else {
          it.frozen = true;
        }
      }
      tally(round, it);
    }
  }
}

}  // namespace

void resolve_flexible_lengths(Context& cx, const FlexLine& line, std::vector<Item>& items,
                              const Constants& k) {
  if (k.row) {
    flexible_lengths<true>(cx, line, items, k);
  } else {
    flexible_lengths<false>(cx, line, items, k);
  }
}

}  // namespace flex

// In ComputeSize mode this stops as soon as the container's size is certain: at once when both
// dimensions are known, after the main size when the cross size is known, and otherwise once the
// lines give the cross size. Just a full run places items, lays out absolute children, hides
// undisplayed ones and reports a baseline.
LayoutOutput compute_flexbox(Context& cx, Index node, const LayoutInput& in) {
  using namespace flex;
  const Style& s = cx.style(node);
  ResolvedBox scratch;
  const ResolvedBox& box = cx.box(node, in.parent_size, scratch);
  const Size<float> pb_sum = sum_axes(box.padding + box.border);
  const ResolvedSizes& r = box.sizes;

  Size<OptF> known = in.known_dimensions;
  // Sizes from the container's own style are used in this mode alone. One passed in by the caller
  // takes precedence over them, and the style's sizes are floored at padding and border.
  if (in.sizing_mode == SizingMode::InherentSize) {
    const Size<OptF> min_max = min_over_max(r);
    known = or_else(known, max_of(or_else(min_max, clamp(r.size, r.min, r.max)), pb_sum));
  }
  if (in.run_mode == RunMode::ComputeSize && known.width && known.height) {
    return LayoutOutput::of_size({*known.width, *known.height});
  }

  Constants k = compute_constants(s, box, known);
  // The items and lines below are references into what this handle points to, so it is held until
  // the function returns.
  const Context::FlexBuffers buffers = cx.flex_buffers();
  std::vector<Item>& items = buffers->items;
  std::vector<FlexLine>& lines = buffers->lines;
  generate_items(cx, node, k, items);
  const Size<AvailableSpace> available = determine_available_space(known, in.available_space, k);
  determine_flex_base_size(cx, k, available, items);
  collect_lines(k, available, items, lines);

  if (main_of(k.node_inner_size, k.row)) {
    const float inner = *main_of(k.node_inner_size, k.row);
    main_of(k.inner_container_size, k.row) = inner;
    main_of(k.container_size, k.row) = inner + main_sum(k.content_box_inset, k.row);
  } else {
    determine_container_main_size(cx, available, lines, items, k);
    // Percentage gaps resolve against the now known main size.
    main_of(k.gap, k.row) =
        resolve_or_zero(main_of(s.gap, k.row), OptF(main_of(k.inner_container_size, k.row)));
  }
  // Sized with its cross size known, the container needs nothing of its items' cross sizes.
  if (in.run_mode == RunMode::ComputeSize && cross_of(known, k.row)) {
    determine_container_cross_size(lines, known, k);
    return LayoutOutput::of_size(k.container_size);
  }

  for (const FlexLine& line : lines)
    resolve_flexible_lengths(cx, line, items, k);
  // An item's cross size can depend on its final main size, as the height of wrapped text does, so
  // main sizes are settled for all lines first.
  for (const FlexLine& line : lines) {
    determine_hypothetical_cross_size(cx, line, items, k, available, known);
  }
  calculate_baselines(cx, known, available, lines, items, k);
  calculate_cross_size(lines, items, known, k);
  handle_align_content_stretch(lines, known, k);
  const float total_cross = determine_container_cross_size(lines, known, k);
  // The container's size is known now; the rest places the items.
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(k.container_size);

  determine_used_cross_size(cx, lines, items, k);
  distribute_remaining_free_space(lines, items, k);
  resolve_cross_axis_auto_margins(lines, items, k);
  align_lines(lines, k, total_cross);
  const Size<float> inflow = final_layout_pass(cx, lines, items, k);
  // Absolute children took no part in the lines, and the container's size in k is final by now.
  // Their extent still counts towards the content size below.
  const Size<float> absolute = layout_absolute_children(cx, node, k);
  for (Index c : cx.children(node)) {
    if (cx.item_style(c).display == Display::None) cx.hide(c);
  }

  LayoutOutput out;
  out.size = k.container_size;
  out.content_size = max_of(inflow, absolute);
  if (!lines.empty() && lines[0].end > lines[0].begin) {
    const FlexLine& first = lines[0];
    const Item* chosen = &items[first.begin];
    if (k.row) {
      // The first baseline-aligned item of the first line supplies a row's baseline; if there is
      // none, the line's first item does.
      for (std::size_t i = first.begin; i < first.end; ++i) {
        if (items[i].align_self == AlignItems::Baseline) {
          chosen = &items[i];
          break;
        }
      }
    } else {
      // A column's baseline is its first item on screen: at the top of its leftmost line.
      const FlexLine& left = k.wrap_reverse ? lines.back() : first;
      // In a reversed column the last item of the line is at the top, so a line covering items 0
      // to 2 gives item 2.
      chosen = &items[k.reverse ? left.end - 1 : left.begin];
    }
    out.first_baseline = chosen->baseline;
  }
  // A flex container is a formatting context of its own, so the margins around it do not collapse
  // through it.
  out.margins_can_collapse_through = false;
  return out;
}

}  // namespace plat::layout::detail
