/*
 * Finds which mounted nodes lie under a point and who should receive a pointer, scroll or focus
 * event. The walk goes through the flat node array once, undoing transforms and honouring clips,
 * and reports the nodes that contain the point; the scroll chain is collected from it directly.
 * The hit_test functions differ mainly in the predicate they give to hit_test_pred. Scroll deltas
 * are then passed along the chain, each node taking its share.
 */
#include "vistral_compositor/render/hit.hpp"

#include <algorithm>
#include <cmath>

#include "vistral_compositor/render/pintado.hpp"

namespace vistral_compositor::render::hit {

using plat::vector::Affine;

namespace detail {

// Visits in array order, so a parent comes before its descendants. The flag given to visit tells
// whether the node lies within an over_layer subtree.
void walk(Nodes nodes, const ComputedLayout& layout, float x, float y, Visit visit, void* context) {
  // The transform to restore once the walk reaches end, the first index after the transformed
  // subtree.
  struct Saved {
    std::size_t end;
    Affine transform;
  };
  const double px = x;
  const double py = y;
  Affine current;
  std::vector<Saved> stack;
  std::size_t over_end = 0;
  std::size_t i = 0;
  const std::size_t n = nodes.size();
  while (i < n) {
    // Several subtrees may end at the same index, and a skip can jump past others, so this pops
    // until the top still covers i. The last one popped leaves the outermost saved transform in
    // force.
    while (!stack.empty() && stack.back().end <= i) {
      current = stack.back().transform;
      stack.pop_back();
    }
    const MountedNode& node = nodes[i];
    const std::size_t end = std::max(node.subtree_end, i + 1);
    // A layer nested in another does not change over_end, so the outer layer's range stays whole.
    if (node.over_layer && i >= over_end) over_end = end;
    const auto rect = layout.get(node.layout_node);
    if (!rect) {
      // Steps over this node alone; its descendants are still tested.
      ++i;
      continue;
    }
    if (node.rare) {
      const ViewRare& rare = *node.rare;
      if (auto t = pintado::resolve_node_transform(rare.transform, rare.translate_fraction,
                                                   rare.transform_origin, *rect)) {
        // Pushed before the test below, so the transform applies to the node itself as well as to
        // its subtree.
        stack.push_back({end, current});
        current = current * *t;
      }
    }
    double lx = px, ly = py;
    if (!stack.empty()) {
      const double det = current.a * current.d - current.b * current.c;
      // A transform that flattens the subtree to a line or a point has no inverse, so nothing in
      // it can be hit. The saved entry is popped on the next turn, since its end is then reached.
      if (std::abs(det) < 1e-9) {
        i = end;
        continue;
      }
      const double ex = px - current.e;
      const double fy = py - current.f;
      // Inverse of x' = a*x + c*y + e and y' = b*x + d*y + f. With a plain scale of 2 and e = 10,
      // the point 30 maps back to 10 in layout coordinates.
      lx = (current.d * ex - current.c * fy) / det;
      ly = (current.a * fy - current.b * ex) / det;
    }
    // Right and bottom edges as the layout has them, in 32-bit floats.
    const bool inside = lx >= double{rect->x} && lx < double{rect->x + rect->w} &&
                        ly >= double{rect->y} && ly < double{rect->y + rect->h};
    // Only a clipping node cuts off its subtree. Without clip, a child that sticks out of its
    // parent can still be hit.
    if (node.clip && !inside) {
      i = end;
      continue;
    }
    if (inside) visit(context, i, i < over_end);
    ++i;
  }
}

}  // namespace detail

namespace {

const ViewRare* rare_of(const MountedNode& n) {
  return n.rare.get();
}

template <class F>
std::optional<std::size_t> rare_pred(Nodes nodes, const ComputedLayout& layout, float x, float y,
                                     F field) {
  return hit_test_pred(nodes, layout, x, y, [&](const MountedNode& n) {
    // Nodes without rare data never match, so the field tests can take a reference.
    const ViewRare* r = rare_of(n);
    return r != nullptr && field(*r);
  });
}

}  // namespace

std::optional<std::size_t> hit_test_drop(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return bool(r.on_drop); });
}
// Drag handlers count as click targets too, so a node that can only be dragged is found here.
std::optional<std::size_t> hit_test_click(Nodes n, const ComputedLayout& l, float x, float y) {
  return hit_test_pred(n, l, x, y, [](const MountedNode& node) {
    if (node.on_click) return true;
    const ViewRare* r = rare_of(node);
    return r != nullptr && (r->on_click_at || r->on_click_screen || r->draggable ||
                            r->draggable_at || r->on_drag_fling);
  });
}
std::optional<std::size_t> hit_test_hover(Nodes n, const ComputedLayout& l, float x, float y) {
  return hit_test_pred(n, l, x, y,
                       [](const MountedNode& node) { return node.hover_fill.has_value(); });
}
std::optional<std::size_t> hit_test_scale(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return bool(r.on_scale); });
}
std::optional<std::size_t> hit_test_ripple(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return r.ripple.has_value(); });
}
std::optional<std::size_t> hit_test_rotate(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return bool(r.on_rotate); });
}
std::optional<std::size_t> hit_test_double_tap(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y,
                   [](const ViewRare& r) { return r.on_double_tap || r.on_double_tap_at; });
}
std::optional<std::size_t> hit_test_long_press(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y,
                   [](const ViewRare& r) { return r.on_long_press || r.on_long_press_at; });
}
std::optional<std::size_t> hit_test_selectable(Nodes n, const ComputedLayout& l, float x, float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return r.selectable.has_value(); });
}
std::optional<std::size_t> hit_test_right_click(Nodes n, const ComputedLayout& l, float x,
                                                float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) {
    return r.on_right_click || r.on_right_click_at || r.on_right_click_screen;
  });
}
std::optional<std::size_t> hit_test_middle_click(Nodes n, const ComputedLayout& l, float x,
                                                 float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return bool(r.on_middle_click); });
}
std::optional<std::size_t> hit_test_pointer_move(Nodes n, const ComputedLayout& l, float x,
                                                 float y) {
  return rare_pred(n, l, x, y, [](const ViewRare& r) { return bool(r.on_pointer_move); });
}

// Broader than the click test: hover, scroll, drop and gesture handlers count as well. A node that
// is merely selectable, focusable or has a cursor does not take the pointer.
bool hit_test_takes_pointer(Nodes n, const ComputedLayout& l, float x, float y) {
  return hit_test_pred(n, l, x, y,
                       [](const MountedNode& node) {
                         if (node.on_click || node.hover_fill) return true;
                         const ViewRare* r = rare_of(node);
                         return r != nullptr &&
                                (r->on_click_at || r->on_click_screen || r->draggable ||
                                 r->draggable_at || r->on_drag_fling || r->on_right_click ||
                                 r->on_right_click_at || r->on_right_click_screen ||
                                 r->on_middle_click || r->on_double_tap || r->on_double_tap_at ||
                                 r->on_long_press || r->on_long_press_at || r->on_pointer_move ||
                                 r->on_pointer_enter || r->on_pointer_leave || r->on_drop ||
                                 r->on_drop_hover || r->drop_hover_fill || r->on_scroll ||
                                 r->on_scroll_consume || r->on_scale || r->on_rotate || r->ripple);
                       })
      .has_value();
}

std::uint8_t hit_test_cursor(Nodes n, const ComputedLayout& l, float x, float y) {
  const auto i = rare_pred(n, l, x, y, [](const ViewRare& r) { return r.cursor.has_value(); });
  // Reading rare and cursor without a check is sound because the predicate accepted this node for
  // having both.
  return i ? static_cast<std::uint8_t>(*n[*i].rare->cursor) : kCursorUnset;
}

std::optional<std::uint64_t> hit_test_focusable(Nodes n, const ComputedLayout& l, float x,
                                                float y) {
  const auto i = rare_pred(n, l, x, y, [](const ViewRare& r) { return r.focus_key.has_value(); });
  if (!i) return std::nullopt;
  return n[*i].rare->focus_key;
}

// Focus follows array order, and nodes without a rectangle are left out.
std::vector<std::uint64_t> focus_order(Nodes nodes, const ComputedLayout& layout) {
  std::vector<std::uint64_t> order;
  for (const MountedNode& node : nodes) {
    const ViewRare* r = rare_of(node);
    if (r && r->focus_key && layout.get(node.layout_node)) order.push_back(*r->focus_key);
  }
  return order;
}

std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> order,
                                        std::optional<std::uint64_t> current, bool reverse) {
  if (order.empty()) return std::nullopt;
  const auto at = current ? std::find(order.begin(), order.end(), *current) : order.end();
  // With no current key, or one that has left the order, forward starts at the first key and
  // reverse at the last.
  if (at == order.end()) return reverse ? order.back() : order.front();
  const std::size_t n = order.size();
  const auto p = static_cast<std::size_t>(at - order.begin());
  // Wraps at both ends. Adding n before taking 1 keeps the unsigned value from going below zero:
  // with n = 3 and p = 0, reverse gives 2.
  return order[reverse ? (p + n - 1) % n : (p + 1) % n];
}

std::vector<std::size_t> hit_test_scroll_chain(Nodes nodes, const ComputedLayout& layout, float x,
                                               float y) {
  // The visitor is a plain function without captures, so the nodes and the result travel through
  // the context pointer.
  struct Chain {
    Nodes nodes;
    std::vector<std::size_t> found;
  } chain{nodes, {}};
  detail::walk(
      nodes, layout, x, y,
      [](void* context, std::size_t i, bool) {
        auto& c = *static_cast<Chain*>(context);
        const ViewRare* r = rare_of(c.nodes[i]);
        if (r && (r->on_scroll || r->on_scroll_consume)) c.found.push_back(i);
      },
      &chain);
  // The walk meets ancestors first; reversed, the innermost node gets the scroll before the ones
  // around it.
  std::reverse(chain.found.begin(), chain.found.end());
  return std::move(chain.found);
}

// Keeps what a handler leaves over between zero and what it was given, so it can neither add
// scroll nor turn it round. For a limit of 10, 15 becomes 10 and -3 becomes 0; for -10, -4 stays.
// A value that is not finite counts as fully used.
float clamp_rest(float value, float limit) {
  if (!std::isfinite(value) || std::isnan(limit)) return 0.f;
  return limit >= 0.f ? std::clamp(value, 0.f, limit) : std::clamp(value, limit, 0.f);
}

// Expects the innermost node first, with indices that are valid for nodes.
std::vector<MsgBox> consume_scroll_chain(Nodes nodes, std::span<const std::size_t> chain, float dx,
                                         float dy) {
  std::vector<MsgBox> messages;
  float rx = dx;
  float ry = dy;
  for (const std::size_t i : chain) {
    if (std::abs(rx) <= 1e-4f && std::abs(ry) <= 1e-4f) break;
    const ViewRare* r = rare_of(nodes[i]);
    if (!r) continue;
    if (r->on_scroll_consume) {
      // When a node has both handlers, this one wins. Its remainder goes on to the next node even
      // if it produced no message.
      ScrollConsumed used = r->on_scroll_consume(rx, ry);
      if (used.msg) messages.push_back(std::move(used.msg));
      rx = clamp_rest(used.rest_x, rx);
      ry = clamp_rest(used.rest_y, ry);
    } else if (r->on_scroll) {
      MsgBox msg = r->on_scroll(rx, ry);
      if (msg) {
        messages.push_back(std::move(msg));
        // A plain on_scroll handler that answers with a message takes the whole remainder. Without
        // a message, the delta passes on unchanged.
        break;
      }
    }
  }
  return messages;
}

}  // namespace vistral_compositor::render::hit
