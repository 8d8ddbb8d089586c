// Hit testing: which mounted node under the pointer handles a kind of input. One walk over the
// pre-order list maps the pointer through each node's transform, honours clipping and keeps the
// last qualifying node, the one painted on top; anything inside an over-layer subtree wins over
// everything outside. Also keyboard focus order and the scroll chain under the pointer.
//
//   if (auto i = render::hit::hit_test_click(mounted.nodes, layout, x, y))
//     run(mounted.nodes[*i].on_click);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::render::hit {

using Nodes = std::span<const MountedNode>;

namespace detail {
// Calls `visit(context, index, inside_over_layer)` for every node that contains the point.
using Visit = void (*)(void* context, std::size_t index, bool inside_over_layer);
void walk(Nodes nodes, const ComputedLayout& layout, float x, float y, Visit visit, void* context);
}  // namespace detail

// The winning node among those for which `pred(node)` holds: the last in pre-order, an
// over-layer's before any other. Points on a left or top edge are inside, on a right or bottom
// edge outside; a NaN coordinate is never inside.
template <class Pred>
std::optional<std::size_t> hit_test_pred(Nodes nodes, const ComputedLayout& layout, float x,
                                         float y, Pred&& pred) {
  struct Best {
    Nodes nodes;
    std::remove_reference_t<Pred>* pred;
    std::optional<std::size_t> normal;
    std::optional<std::size_t> over;
  } best{nodes, &pred, {}, {}};
  detail::walk(
      nodes, layout, x, y,
      [](void* context, std::size_t i, bool over) {
        auto& b = *static_cast<Best*>(context);
        if (!(*b.pred)(b.nodes[i])) return;
        (over ? b.over : b.normal) = i;
      },
      &best);
  return best.over ? best.over : best.normal;
}

std::optional<std::size_t> hit_test_drop(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_click(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_hover(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_scale(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_ripple(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_rotate(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_double_tap(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_long_press(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_selectable(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_right_click(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_middle_click(Nodes, const ComputedLayout&, float x, float y);
std::optional<std::size_t> hit_test_pointer_move(Nodes, const ComputedLayout&, float x, float y);
// Whether a node with any pointer handler (click, press, hover, drag, drop, scroll, gesture)
// contains the point: where an overlay tree takes the pointer from the tree beneath it.
bool hit_test_takes_pointer(Nodes, const ComputedLayout&, float x, float y);

// The cursor byte of the winner among nodes with a cursor; kCursorUnset when none.
inline constexpr std::uint8_t kCursorUnset = 21;
std::uint8_t hit_test_cursor(Nodes, const ComputedLayout&, float x, float y);
// The focus key of the winner among focusable nodes.
std::optional<std::uint64_t> hit_test_focusable(Nodes, const ComputedLayout&, float x, float y);

// Focus keys of the laid-out focusable nodes in document order (clipping and transforms play no
// part).
std::vector<std::uint64_t> focus_order(Nodes, const ComputedLayout&);
// The key after `current` (before it with `reverse`), wrapping; the first (last) key when there
// is no current key or it has left the order; none for an empty order.
std::optional<std::uint64_t> next_focus(std::span<const std::uint64_t> order,
                                        std::optional<std::uint64_t> current, bool reverse);

// The scrollable nodes under the pointer, innermost first; over-layers get no precedence.
std::vector<std::size_t> hit_test_scroll_chain(Nodes, const ComputedLayout&, float x, float y);
// Hands (dx, dy) along the chain: a consuming handler passes on the rest it reports (clamped by
// clamp_rest), a plain handler that answers takes everything; stops once both rests are within
// ±1e-4. The messages in the order produced.
std::vector<MsgBox> consume_scroll_chain(Nodes, std::span<const std::size_t> chain, float dx,
                                         float dy);
// `value` clamped between 0 and `limit` (same sign as the limit); 0 for a value that is not a
// finite number, so a handler's NaN never reaches outer areas.
float clamp_rest(float value, float limit);

}  // namespace vistral_compositor::render::hit
