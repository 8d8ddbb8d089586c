// A computation's entry (the root sized inside the available space) and the rounding pass.
#include <bit>
#include <cmath>
#include <cstdint>

#include "internal.hpp"

namespace plat::layout::detail {

void compute_root(Context& cx, Index root, Size<AvailableSpace> available) {
  const Style& s = cx.style(root);
  const Size<OptF> parent{available.width.as_option(), available.height.as_option()};
  const Sides<float> margin = resolve_sides(s.margin, parent.width);
  const Sides<float> padding = resolve_sides(s.padding, parent.width);
  const Sides<float> border = resolve_sides(s.border, parent.width);
  const Size<float> pb_sum = sum_axes(padding + border);
  const ResolvedSizes r = resolve_sizes(s, parent, pb_sum);

  // The root is a block-level box of the window: without a width of its own it fills the
  // available width.
  Size<OptF> known = clamp(r.size, r.min, r.max);
  if (!known.width && available.width.is_definite()) {
    known.width = clamp(available.width.value - horizontal(margin), r.min.width, r.max.width);
  }
  known = max_of(apply_aspect_ratio(known, s.aspect_ratio), pb_sum);

  const LayoutOutput out =
      cx.perform_child(root, known, parent, available, SizingMode::InherentSize, {false, false});
  Layout l;
  l.size = out.size;
  l.content_size = out.content_size;
  l.padding = padding;
  l.border = border;
  l.margin = margin;
  cx.set_layout(root, l);
}

namespace {

// std::round (halves away from zero) without the library call: a full pass rounds every box.
float round_half_away(float x) {
  if (!(std::abs(x) < 8388608.0f)) return x;  // already whole, or not finite
  const float whole = static_cast<float>(static_cast<std::int32_t>(x));  // toward zero
  const float rest = x - whole;                                          // exact
  float r = whole;
  if (rest >= 0.5f) {
    r = whole + 1.0f;
  } else if (rest <= -0.5f) {
    r = whole - 1.0f;
  }
  return std::copysign(r, x);  // keeps the sign of a zero result
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// rewritten: the node's unrounded box may have been written since its rounded one was made;
// all: every box below as well.
void round_node(Tree& t, Index n, float abs_x, float abs_y, bool rewritten, bool all) {
  const Layout& u = t.unrounded[n];
  abs_x += u.location.x;
  abs_y += u.location.y;
  RoundState& st = t.round_states[n];
  const Node& node = t.nodes[n];
  const bool ran = node.ran == t.computation;
  if (!rewritten && st.rounded && same_bits(st.absolute.x, abs_x) &&
      same_bits(st.absolute.y, abs_y)) {
    // Neither this box nor any below it changed: their rounded boxes stand.
    if (!ran) return;
  } else {
    st.rounded = true;
    st.absolute = {abs_x, abs_y};
    // Written in place: a whole box built aside and copied costs as much as the rounding.
    Layout& r = t.rounded[n];
    r.border = u.border;
    r.padding = u.padding;
    r.margin = u.margin;
    r.location = {round_half_away(u.location.x), round_half_away(u.location.y)};
    // Both edges are rounded in absolute terms, so adjacent boxes share their edges.
    const float left = round_half_away(abs_x);
    const float top = round_half_away(abs_y);
    r.size = {round_half_away(abs_x + u.size.width) - left,
              round_half_away(abs_y + u.size.height) - top};
    // Most boxes' content is exactly as large as the box: its edges are rounded already.
    const bool same_width = same_bits(u.content_size.width, u.size.width);
    const bool same_height = same_bits(u.content_size.height, u.size.height);
    r.content_size = {
        same_width ? r.size.width : round_half_away(abs_x + u.content_size.width) - left,
        same_height ? r.size.height : round_half_away(abs_y + u.content_size.height) - top};
  }
  for (Index c : node.children)
    round_node(t, c, abs_x, abs_y, all || ran, all);
}

}  // namespace

void round_layout(Tree& tree, Index root) {
  const bool all = tree.rounded_root != root;
  round_node(tree, root, 0.0f, 0.0f, true, all);
  tree.rounded_root = root;
}

}  // namespace plat::layout::detail
