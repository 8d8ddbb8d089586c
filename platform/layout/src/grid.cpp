// Grid, third part: the entry point. The container's content box, the explicit grid and the
// placement, columns sized before rows, the tracks aligned, then every item laid out in its
// area and aligned there, and absolutely positioned children placed against their areas.
#include "grid.hpp"

#include <algorithm>
#include <cmath>

#include "flex.hpp"

namespace plat::layout::detail {
namespace grid {
namespace {

// An item's alignment in one axis: its own, else the container's, else normal: stretch, but in
// the block axis start for a box with an aspect ratio (the browser stretches its width).
AlignItems item_alignment(std::optional<AlignItems> own, std::optional<AlignItems> container,
                          bool has_ratio) {
  if (own) return *own;
  if (container) return *container;
  return has_ratio ? AlignItems::Start : AlignItems::Stretch;
}

// Rebuilds the item list in child order; areas, area widths and baseline shims are filled in by
// later steps. The margins resolve against the container's inner width, which may still be
// unknown, and serve the track sizing; the final layout resolves them afresh against the item's
// area.
void generate_items(Context& cx, Index node, const Style& s, OptF inner_width, Grid& g) {
  g.items.clear();
  for (Index c : cx.children(node)) {
    const ItemStyle& is = cx.item_style(c);
    // Hidden and absolutely positioned children take up no cell. compute_grid deals with them
    // after the items are placed.
    if (is.display == Display::None || is.position == Position::Absolute) continue;
    const Style& cs = cx.style(c);
    Item& it = g.items.emplace_back();
    it.node = c;
    it.margin = resolve_sides(cs.margin, inner_width);
    it.margin_auto = is.margin_is_auto;
    const bool ratio = cs.aspect_ratio.has_value();
    // The ratio is passed for the block axis alone, so a box with an aspect ratio still stretches
    // in width by default.
    it.justify = item_alignment(cs.justify_self, s.justify_items, false);
    it.align = item_alignment(cs.align_self, s.align_items, ratio);
    it.scrolls[kColumns] = is_scroll_container(cs.overflow.x);
    it.scrolls[kRows] = is_scroll_container(cs.overflow.y);
  }
}

bool baseline_aligned(const Item& it) {
  return it.align == AlignItems::Baseline && !it.margin_auto.top && !it.margin_auto.bottom;
}

// Baseline-aligned items of one row move down to share the lowest baseline among them; the
// shift counts towards the row's size. Each is laid out at its area's width for its baseline.
void baseline_shims(Context& cx, Grid& g) {
  // One list runs parallel to the items, the other has an entry per row. Row numbers need not
  // start at zero, so an index is the item's start less the grid's first row.
  std::vector<float> baselines(g.items.size(), 0.0f);
  std::vector<float> shared(static_cast<std::size_t>(g.end[kRows] - g.first[kRows]), 0.0f);
  bool any = false;
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    Item& it = g.items[i];
    it.baseline_shim = 0.0f;
    // An item that spans several rows has no single row to enlarge, so its shim stays 0.
    if (!baseline_aligned(it) || it.area[kRows].span() != 1) continue;
    any = true;
    const float room = std::max(it.area_width - horizontal(it.margin), 0.0f);
    // A stretched item's width is already settled by its column area and is passed as known;
    // otherwise the child chooses its width within the room. The height stays open because the
    // rows have no sizes yet.
    const bool stretch = it.justify == AlignItems::Stretch &&
                         cx.item_style(it.node).size_is_auto.width && !it.margin_auto.left &&
                         !it.margin_auto.right;
    const LayoutOutput out = cx.perform_child(
        it.node, {stretch ? OptF(room) : OptF(), OptF()}, {it.area_width, std::nullopt},
        {AvailableSpace::definite(room), AvailableSpace::max_content()}, SizingMode::InherentSize,
        {false, false});
    // Measured from the item's outer top edge, with the bottom border edge standing in for a
    // missing baseline.
    baselines[i] = out.first_baseline.value_or(out.size.height) + it.margin.top;
    float& row = shared[static_cast<std::size_t>(it.area[kRows].start - g.first[kRows])];
    row = std::max(row, baselines[i]);
  }
  if (!any) return;
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    Item& it = g.items[i];
    if (!baseline_aligned(it) || it.area[kRows].span() != 1) continue;
    // With baselines at 30 and 20 in one row, the first item gets a shim of 0 and the second 10.
    it.baseline_shim =
        shared[static_cast<std::size_t>(it.area[kRows].start - g.first[kRows])] - baselines[i];
  }
}

// Offset of a box in its area by its alignment; baseline here is the start.
float self_offset(AlignItems a, float free) {
  // Nothing here is reversed, so the flex ends mean the same as the plain ones. A box larger than
  // its area has negative free room: at -20, centring gives -10 and end alignment the full -20.
  switch (a) {
    case AlignItems::End:
    case AlignItems::FlexEnd:
      return free;
    case AlignItems::Center:
      return free / 2.0f;
    default:
      return 0.0f;
  }
}

// Auto margins of one axis take the free room (none when it is negative).
void auto_margins(bool start_auto, bool end_auto, float free, float& start, float& end) {
  // Room of 40 gives 20 to each of two auto sides or 40 to a single one, and an overflowing box
  // gets 0. With neither side auto, both margins are left as they were.
  const float room = std::max(free, 0.0f);
  if (start_auto && end_auto) {
    start = room / 2.0f;
    end = room / 2.0f;
  } else if (start_auto) {
    start = room;
  } else if (end_auto) {
    end = room;
  }
}

// Leading space and the space between tracks that content alignment gives.
void align_tracks(std::vector<Track>& tracks, float gap, float inner, float inset,
                  std::optional<AlignContent> alignment) {
  // Collapsed tracks are left out of the count, or they would claim a share of the space being
  // distributed.
  std::size_t shown = 0;
  for (const Track& t : tracks)
    shown += t.collapsed ? 0 : 1;
  const float free = inner - track_total(tracks, gap);
  const AlignContent mode =
      flex::alignment_fallback(free, shown, alignment.value_or(AlignContent::Start));
  const float leading = flex::alignment_offset(free, shown, gap, mode, false, true);
  // With fewer than two shown tracks there is no space between to work out, so the plain gap is
  // kept.
  const float between =
      shown > 1 ? flex::alignment_offset(free, shown, gap, mode, false, false) : gap;
  // Adding the container's inset makes track positions relative to its outer edge, so item
  // locations can use them directly.
  position_tracks(tracks, inset + leading, between);
}

// The position of a line of the final grid, or none for a line outside it.
OptF line_position(const Grid& g, Axis axis, std::optional<int> line) {
  if (!line || *line < g.first[axis] || *line > g.end[axis]) return std::nullopt;
  const std::vector<Track>& tracks = g.tracks[axis];
  if (tracks.empty()) return std::nullopt;
  // The grid's last line has no track starting at it, so its position is the end of the last
  // track: a track at 110 with a size of 100 puts it at 210.
  if (*line == g.end[axis]) return tracks.back().position + tracks.back().base;
  return tracks[static_cast<std::size_t>(*line - g.first[axis])].position;
}

// Sizes one axis of a content box whose size is not known: the tracks' total under the
// constraint, shrink-to-fit in definite room, within the limits.
float intrinsic_inner(Context& cx, Grid& g, Axis axis, AvailableSpace room, OptF lo, OptF hi,
                      std::optional<AlignContent> alignment) {
  const std::vector<Track>& tracks = g.tracks[axis];
  float size = 0.0f;
  if (room.is_definite()) {
    // Takes the max-content total if it fits, else the room, but not less than the min-content
    // total. In a room of 300, a max-content total of 250 gives 250; 400 with a min-content total
    // of 180 gives 300, and with 350 it gives 350.
    size_tracks(cx, g, axis, AvailableSpace::max_content(), hi, lo, alignment);
    size = track_total(tracks, g.gap[axis]);
    if (size > room.value) {
      // The second sizing replaces the sizes in the same tracks, so the total has to be read
      // again.
      size_tracks(cx, g, axis, AvailableSpace::min_content(), hi, lo, alignment);
      size = std::max(track_total(tracks, g.gap[axis]), room.value);
    }
  } else {
    size_tracks(cx, g, axis, room, hi, lo, alignment);
    size = track_total(tracks, g.gap[axis]);
  }
  return std::max(clamp(size, lo, hi), 0.0f);
}

}  // namespace
}  // namespace grid

// Fixes the content width first, then sizes the columns, then the rows, because item heights
// depend on their column widths. A request for the size alone returns before the tracks are
// aligned or any item location is written.
LayoutOutput compute_grid(Context& cx, Index node, const LayoutInput& in) {
  using namespace grid;
  const Style& s = cx.style(node);
  ResolvedBox scratch;
  const ResolvedBox& box = cx.box(node, in.parent_size, scratch);
  const Sides<float> pb = box.padding + box.border;
  const Size<float> pb_sum = sum_axes(pb);
  const ResolvedSizes& r = box.sizes;
  const bool inherent = in.sizing_mode == SizingMode::InherentSize;

  Size<OptF> known = in.known_dimensions;
  // Sizes given by the caller win; the container's own fill the dimensions left open, and are at
  // least its padding and border.
  if (inherent)
    known = or_else(known, max_of(or_else(min_over_max(r), clamp(r.size, r.min, r.max)), pb_sum));
  // With both dimensions known there is nothing for the tracks to decide, so a size request is
  // answered at once.
  if (in.run_mode == RunMode::ComputeSize && known.width && known.height) {
    return LayoutOutput::of_size({*known.width, *known.height});
  }
  const Point<float> gutter = scrollbar_gutter(s);
  // The inset adds the scroll bar gutter at the right and bottom. Padding and border are kept
  // apart because they alone are the floor for the final size.
  Sides<float> inset = pb;
  inset.right += gutter.x;
  inset.bottom += gutter.y;
  const Size<float> inset_sum = sum_axes(inset);
  // An unknown outer size stays unknown. One smaller than its inset, such as 100 against 120,
  // gives an inner size of 0.
  auto inner_of = [](OptF outer, float in_sum) {
    return outer ? OptF(std::max(*outer - in_sum, 0.0f)) : OptF();
  };
  Size<OptF> inner{inner_of(known.width, inset_sum.width),
                   inner_of(known.height, inset_sum.height)};
  // The limits hold in both sizing modes, as for a flex container.
  const Size<OptF> inner_min{inner_of(r.min.width, inset_sum.width),
                             inner_of(r.min.height, inset_sum.height)};
  const Size<OptF> inner_max{inner_of(r.max.width, inset_sum.width),
                             inner_of(r.max.height, inset_sum.height)};

  Grid g;
  generate_items(cx, node, s, inner.width, g);
  // Auto repeats fill the size, else the maximum; their gaps resolve against the same.
  const Size<OptF> repeat_room = or_else(inner, inner_max);
  g.explicit_axis[kColumns] =
      build_explicit_axis(s.grid_template_columns, s.grid_column_names, s.grid_template_areas,
                          kColumns, s.grid_auto_columns, repeat_room.width, inner_min.width,
                          resolve_or_zero(s.gap.width, repeat_room.width));
  g.explicit_axis[kRows] = build_explicit_axis(
      s.grid_template_rows, s.grid_row_names, s.grid_template_areas, kRows, s.grid_auto_rows,
      repeat_room.height, inner_min.height, resolve_or_zero(s.gap.height, repeat_room.height));
  place_items(cx, s, g);

  // Columns, first for the width where it is not known.
  if (!inner.width) {
    // These tracks serve to find the width. They are built again below, once that width can be
    // used to resolve their sizes.
    build_tracks(g, inner);
    // A percentage gap counts as zero towards the intrinsic width.
    g.gap[kColumns] = resolve_or_zero(s.gap.width, std::nullopt);
    // The available width has to hold the container's own margins and inset as well, so both come
    // off before the tracks get their room.
    const AvailableSpace room =
        sub(sub(in.available_space.width, horizontal(box.margin)), inset_sum.width);
    inner.width =
        intrinsic_inner(cx, g, kColumns, room, inner_min.width, inner_max.width, s.justify_content);
  }
  build_tracks(g, inner);
  g.gap[kColumns] = resolve_or_zero(s.gap.width, inner.width);
  g.gap[kRows] = resolve_or_zero(s.gap.height, inner.height);
  size_tracks(cx, g, kColumns, AvailableSpace::definite(*inner.width), inner_max.width,
              inner_min.width, s.justify_content);
  // Provisional positions starting at zero, so that area widths can be taken now; align_tracks
  // replaces them once the container's size is settled.
  position_tracks(g.tracks[kColumns], 0.0f, g.gap[kColumns]);
  for (Item& it : g.items)
    it.area_width = span_size(g.tracks[kColumns], g.first[kColumns], it.area[kColumns]);
  // Has to stand between the two axes: it needs the area widths from the columns, and the rows
  // need its shims to be tall enough.
  baseline_shims(cx, g);

  // Rows.
  if (inner.height) {
    size_tracks(cx, g, kRows, AvailableSpace::definite(*inner.height), inner_max.height,
                inner_min.height, s.align_content);
  } else {
    // A definite available height does not limit the rows. Unless min-content is asked for, they
    // take their max-content total, so the shrink-to-fit branch of intrinsic_inner is not used for
    // heights.
    const AvailableSpace room = in.available_space.height.kind == AvailableKind::MinContent
                                    ? AvailableSpace::min_content()
                                    : AvailableSpace::max_content();
    inner.height =
        intrinsic_inner(cx, g, kRows, room, inner_min.height, inner_max.height, s.align_content);
  }
  const Size<float> size{std::max(*inner.width + inset_sum.width, pb_sum.width),
                         std::max(*inner.height + inset_sum.height, pb_sum.height)};
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(size);

  // Content alignment can widen the space between tracks, and with it an area that spans several,
  // which is why the areas are measured again below.
  align_tracks(g.tracks[kColumns], g.gap[kColumns], *inner.width, inset.left, s.justify_content);
  align_tracks(g.tracks[kRows], g.gap[kRows], *inner.height, inset.top, s.align_content);

  // Every item laid out in its area, then aligned there.
  struct Placed {
    LayoutOutput out;
    Sides<float> margin;
    Size<float> area;
    // First counted from the item's outer top edge, for aligning it in its row; after placement it
    // is rewritten to count from the container's top edge.
    float baseline = 0.0f;
  };
  // Entries share the items' indices. Layout and alignment are separate passes because a row's
  // baseline is known only when its items have been laid out.
  std::vector<Placed> placed(g.items.size());
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    Item& it = g.items[i];
    Placed& p = placed[i];
    p.area = {span_size(g.tracks[kColumns], g.first[kColumns], it.area[kColumns]),
              span_size(g.tracks[kRows], g.first[kRows], it.area[kRows])};
    ResolvedBox item_scratch;
    // Percentages in the item's box now resolve against its final area, unlike the earlier margins
    // taken from the container's width.
    const ResolvedBox& ib = cx.box(it.node, some(p.area), item_scratch);
    p.margin = ib.margin;
    const ResolvedSizes& ir = ib.sizes;
    Size<OptF> item_known = clamp(ir.size, ir.min, ir.max);
    // Stretching fills a width the item does not set itself, unless an auto margin is there to
    // take the room. An area of 200 with margins of 10 and 10 gives 180, or 150 under a maximum of
    // 150.
    if (!item_known.width && it.justify == AlignItems::Stretch && !it.margin_auto.left &&
        !it.margin_auto.right) {
      item_known.width = clamp(p.area.width - horizontal(p.margin), ir.min.width, ir.max.width);
    }
    // An item with an aspect ratio and no alignment given has start alignment here, so its height
    // stays open for the child's own layout to decide.
    if (!item_known.height && it.align == AlignItems::Stretch && !it.margin_auto.top &&
        !it.margin_auto.bottom) {
      item_known.height = clamp(p.area.height - vertical(p.margin), ir.min.height, ir.max.height);
    }
    p.out = cx.perform_child(
        it.node, item_known, some(p.area),
        {AvailableSpace::definite(std::max(p.area.width - horizontal(p.margin), 0.0f)),
         AvailableSpace::definite(std::max(p.area.height - vertical(p.margin), 0.0f))},
        SizingMode::InherentSize, {false, false});
    p.baseline = p.out.first_baseline.value_or(p.out.size.height) + p.margin.top;
  }
  // Baseline-aligned items of a row share the baseline of the lowest-set one.
  std::vector<float> row_baseline(g.tracks[kRows].size(), 0.0f);
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    if (!baseline_aligned(g.items[i])) continue;
    float& b =
        row_baseline[static_cast<std::size_t>(g.items[i].area[kRows].start - g.first[kRows])];
    b = std::max(b, placed[i].baseline);
  }

  Size<float> content{};
  std::optional<std::size_t> first_item;
  for (std::size_t i = 0; i < g.items.size(); ++i) {
    Item& it = g.items[i];
    Placed& p = placed[i];
    const Size<float> out_size = p.out.size;
    const Track& col =
        g.tracks[kColumns][static_cast<std::size_t>(it.area[kColumns].start - g.first[kColumns])];
    const Track& row =
        g.tracks[kRows][static_cast<std::size_t>(it.area[kRows].start - g.first[kRows])];
    // A copy, so that the auto margins' shares go into the stored layout and leave the resolved
    // margins as they were.
    Sides<float> m = p.margin;
    const float free_x = p.area.width - out_size.width - horizontal(m);
    const float free_y = p.area.height - out_size.height - vertical(m);
    float dx = 0.0f;
    float dy = 0.0f;
    // Auto margins are tried before self-alignment and leave the offset at 0, since the start
    // margin already moves the box.
    if (it.margin_auto.left || it.margin_auto.right) {
      auto_margins(it.margin_auto.left, it.margin_auto.right, free_x, m.left, m.right);
    } else {
      dx = self_offset(it.justify, free_x);
    }
    if (it.margin_auto.top || it.margin_auto.bottom) {
      auto_margins(it.margin_auto.top, it.margin_auto.bottom, free_y, m.top, m.bottom);
    } else if (baseline_aligned(it)) {
      // Moves the item down to the row's shared baseline: 30 for the row and 20 for the item gives
      // 10.
      dy = row_baseline[static_cast<std::size_t>(it.area[kRows].start - g.first[kRows])] -
           p.baseline;
    } else {
      dy = self_offset(it.align, free_y);
    }
    const Style& cs = cx.style(it.node);
    const OptF left = resolve(cs.inset.left, p.area.width);
    const OptF right = resolve(cs.inset.right, p.area.width);
    const OptF top = resolve(cs.inset.top, p.area.height);
    const OptF bottom = resolve(cs.inset.bottom, p.area.height);
    // The left and top insets win over right and bottom, which push the opposite way: a right
    // inset of 10 alone gives -10. The shift changes the location and not the space the item
    // occupies in the grid.
    const Point<float> relative{left ? *left : (right ? -*right : 0.0f),
                                top ? *top : (bottom ? -*bottom : 0.0f)};
    Layout& l = cx.layout_of(it.node);
    l.location = {col.position + m.left + dx + relative.x, row.position + m.top + dy + relative.y};
    l.size = out_size;
    l.content_size = p.out.content_size;
    // Percentages on the top and bottom sides resolve against the area's width as well, not its
    // height.
    l.padding = resolve_sides(cs.padding, p.area.width);
    l.border = resolve_sides(cs.border, p.area.width);
    l.margin = m;
    p.baseline = l.location.y + p.out.first_baseline.value_or(out_size.height);
    // An item that clips contributes its own box to the content extent, without the content
    // overflowing it.
    const bool clips = cs.overflow.x != Overflow::Visible || cs.overflow.y != Overflow::Visible;
    const Size<float> extent = clips ? out_size : max_of(out_size, p.out.content_size);
    content.width = std::max(content.width, l.location.x + extent.width);
    content.height = std::max(content.height, l.location.y + extent.height);
    // The grid's baseline: its first row's baseline-aligned item, else its first item there.
    if (!first_item) {
      first_item = i;
    } else {
      const Item& f = g.items[*first_item];
      // A lower start row wins, then baseline alignment, then a lower start column. The
      // comparisons are strict, so on a full tie the earlier child is kept.
      const bool earlier = it.area[kRows].start < f.area[kRows].start ||
                           (it.area[kRows].start == f.area[kRows].start &&
                            ((baseline_aligned(it) && !baseline_aligned(f)) ||
                             (baseline_aligned(it) == baseline_aligned(f) &&
                              it.area[kColumns].start < f.area[kColumns].start)));
      if (earlier) first_item = i;
    }
  }

  // Absolutely positioned children against their areas, the padding box where a side is auto.
  const Point<float> padding_start{box.border.left, box.border.top};
  // The gutter lies inside the border at the right and bottom, so the area stops before the scroll
  // bars.
  const Point<float> padding_end{size.width - box.border.right - gutter.x,
                                 size.height - box.border.bottom - gutter.y};
  for (Index c : cx.children(node)) {
    const ItemStyle& is = cx.item_style(c);
    if (is.display == Display::None) {
      cx.hide(c);
      continue;
    }
    if (is.position != Position::Absolute) continue;
    const Style& cs = cx.style(c);
    const Line<std::optional<int>> cols =
        resolve_absolute(cs.grid_column, g.explicit_axis[kColumns]);
    const Line<std::optional<int>> rows = resolve_absolute(cs.grid_row, g.explicit_axis[kRows]);
    // Each side falls back on its own when its line is auto or outside the grid: a child with a
    // start line of 2 and no end line runs from there to the right padding edge.
    const Point<float> start{line_position(g, kColumns, cols.start).value_or(padding_start.x),
                             line_position(g, kRows, rows.start).value_or(padding_start.y)};
    const Point<float> end{line_position(g, kColumns, cols.end).value_or(padding_end.x),
                           line_position(g, kRows, rows.end).value_or(padding_end.y)};
    // An end that lies before its start gives an empty area instead of a negative one.
    const Size<float> area{std::max(end.x - start.x, 0.0f), std::max(end.y - start.y, 0.0f)};
    const AbsoluteBox ab = layout_absolute_box(cx, c, area, some(area));
    const Sides<float>& m = ab.margin;
    Layout l;
    // The last argument is the static position: without insets the box stands at its area's start,
    // after its margin.
    l.location = {start.x + place_absolute(ab.inset.left, ab.inset.right, m.left, m.right,
                                           area.width, ab.size.width, m.left),
                  start.y + place_absolute(ab.inset.top, ab.inset.bottom, m.top, m.bottom,
                                           area.height, ab.size.height, m.top)};
    l.size = ab.size;
    l.content_size = ab.content_size;
    l.padding = ab.padding;
    l.border = ab.border;
    l.margin = m;
    cx.set_layout(c, l);
    content.width = std::max(content.width, l.location.x + ab.size.width);
    content.height = std::max(content.height, l.location.y + ab.size.height);
  }

  LayoutOutput out;
  out.size = size;
  out.content_size = content;
  // A grid without in-flow items reports no baseline and leaves the choice of a substitute to its
  // parent.
  if (first_item) out.first_baseline = placed[*first_item].baseline;
  return out;
}

}  // namespace plat::layout::detail
