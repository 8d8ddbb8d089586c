// Leaves: the box comes from the style where it fixes the size, else from the measure
// callback, which sees content-box sizes only.
#include <cmath>

#include "internal.hpp"

namespace plat::layout::detail {

namespace {

inline AvailableSpace leaf_available(AvailableSpace outer, float margins, OptF fixed, OptF lo,
                                     OptF hi, float inset) {
  AvailableSpace a = fixed ? AvailableSpace::definite(*fixed) : sub(outer, margins);
  if (!fixed) {
    if (a.is_definite()) {
      a.value = clamp(a.value, lo, hi);
    } else if (a.kind == AvailableKind::MaxContent && hi) {
      // The widest the content may be is the box's maximum.
      a = AvailableSpace::definite(*hi);
    }
  }
  if (a.is_definite()) a.value = std::max(a.value - inset, 0.0f);
  return a;
}

// kPlain: the box has no padding, border, scroll bar gutter, limits or aspect ratio, and its
// values serve any containing block; those terms then fold away, as most leaves are such.
template <bool kPlain>
LayoutOutput leaf_layout(Context& cx, Index node, const LayoutInput& in, const ResolvedBox& box) {
  const ItemStyle& s = cx.item_style(node);
  const Sides<float> padding = kPlain ? Sides<float>{} : box.padding;
  const Sides<float> pb = kPlain ? Sides<float>{} : padding + box.border;
  const Size<float> pb_sum = sum_axes(pb);

  Size<OptF> node_size = in.known_dimensions;
  Size<OptF> min_size{};
  Size<OptF> max_size{};
  if (in.sizing_mode == SizingMode::InherentSize) {
    const ResolvedSizes& r = box.sizes;
    node_size = or_else(node_size, r.size);
    if constexpr (!kPlain) {
      min_size = r.min;
      max_size = r.max;
    }
  }
  // A known side fixes the other through the aspect ratio.
  if (!kPlain && s.aspect_ratio) node_size = apply_aspect_ratio(node_size, s.aspect_ratio);
  const Size<OptF> fixed = max_of(clamp(node_size, min_size, max_size), pb_sum);

  const Point<float> gutter = kPlain ? Point<float>{} : scrollbar_gutter(s);
  const Size<float> inset{pb_sum.width + gutter.x, pb_sum.height + gutter.y};

  const bool blocks_collapse_through =
      s.display != Display::Block || is_scroll_container(s.overflow.x) ||
      is_scroll_container(s.overflow.y) || s.position == Position::Absolute || pb.top > 0.0f ||
      pb.bottom > 0.0f || (node_size.height && *node_size.height > 0.0f) ||
      (min_size.height && *min_size.height > 0.0f);

  // One result object for every return, built in place in the caller's.
  LayoutOutput out;
  if (fixed.width && fixed.height) {
    out.size = {*fixed.width, *fixed.height};
    out.content_size = out.size;
    out.margins_can_collapse_through = !blocks_collapse_through && out.size.height == 0.0f;
    return out;
  }

  const Sides<float>& margin = box.margin;
  const Size<AvailableSpace> available{
      leaf_available(in.available_space.width, horizontal(margin), fixed.width, min_size.width,
                     max_size.width, inset.width),
      leaf_available(in.available_space.height, vertical(margin), fixed.height, min_size.height,
                     max_size.height, inset.height)};
  const Size<OptF> known_content{
      fixed.width ? OptF(std::max(*fixed.width - inset.width, 0.0f)) : std::nullopt,
      fixed.height ? OptF(std::max(*fixed.height - inset.height, 0.0f)) : std::nullopt};

  const Size<float> measured = cx.measure_leaf(node, known_content, available);
  Size<float> size{fixed.width.value_or(measured.width + inset.width),
                   fixed.height.value_or(measured.height + inset.height)};
  size.width = std::max(clamp(size.width, min_size.width, max_size.width), pb_sum.width);
  // With the width from the content, the aspect ratio gives the height unless the content
  // needs more.
  if (!kPlain && s.aspect_ratio && *s.aspect_ratio > 0.0f && !fixed.height) {
    size.height = std::max(size.height, size.width / *s.aspect_ratio);
  }
  size.height = std::max(clamp(size.height, min_size.height, max_size.height), pb_sum.height);

  out.size = size;
  out.content_size = {measured.width + horizontal(padding), measured.height + vertical(padding)};
  out.margins_can_collapse_through =
      !blocks_collapse_through && size.height == 0.0f && measured.height == 0.0f;
  return out;
}

}  // namespace

LayoutOutput compute_leaf(Context& cx, Index node, const LayoutInput& in) {
  if (cx.plain_leaf(node)) return leaf_layout<true>(cx, node, in, cx.stored_box(node));
  ResolvedBox scratch;
  return leaf_layout<false>(cx, node, in, cx.box(node, in.parent_size, scratch));
}

}  // namespace plat::layout::detail
