// Pointer lookups answered from the trees on screen. The runtime keeps the last full frame's
// mounted trees and their layouts (`RenderCache`); any update takes them away, and a handler
// that must hit something right after an update rebuilds them without painting.
//
// Lookups read the active tree at the pointer: the overlay's when one is shown and one of its
// nodes with a pointer handler is under the pointer, else the main tree. A toast without
// handlers lets the pointer through; a modal layer stays modal by covering the window with a
// backdrop that has a handler. Drop targets and the accessibility tree always read the main
// tree (`arbol_principal`).
//
//   RenderCache& cache = hit_cache_fresca(state, app, clock);  // rebuilds only when stale
//   const ArbolHit t = arbol_activo(cache, x, y);
//   if (auto hit = lookup_click_hit(t.nodes, *t.layout, x, y)) dispatch(hit->click);
//   if (auto g = long_press_hit_from_cache(cache, x, y)) dispatch(g->disparar());
//   if (auto s = selectable_by_key(cache, key)) lay_out(*s->text, s->rect);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "plat/sys/clock.hpp"
#include "vistral_ui/envolver.hpp"
#include "vistral_ui/runtime_state.hpp"

namespace vistral_ui {

using vistral_compositor::MountedNode;
using vistral_layout::Rect;

// One tree of the cache: its pre-order nodes and their rectangles.
struct ArbolHit {
  std::span<const MountedNode> nodes;
  const ComputedLayout* layout = nullptr;
};
// The tree that takes the pointer at (x, y): the overlay where one of its nodes with a pointer
// handler is there, else the main tree.
ArbolHit arbol_activo(const RenderCache& cache, float x, float y);
// Whether the overlay takes the pointer at (x, y) from the main tree.
bool overlay_takes_pointer(const OverlayCache& overlay, float x, float y);
ArbolHit arbol_principal(const RenderCache& cache);

// Rebuilds the cache from the application's current state at the window's size: view, overlay,
// mount (recycling the tree the last update left) and layout, no painting. The next redraw is
// drawn in full. Stops the program ("model", "layout", "layout overlay") on a broken invariant.
RenderCache& build_hit_cache(RuntimeState& state, const AppOps& app,
                             const plat::sys::MonotonicClock& clock);
// The cache, rebuilt first when an update made it stale.
RenderCache& hit_cache_fresca(RuntimeState& state, const AppOps& app,
                              const plat::sys::MonotonicClock& clock);

// Everything a left press may need from the topmost clickable node. Handlers are further
// references to the node's closures.
struct ClickHit {
  std::optional<std::uint64_t> drag_payload;
  MsgBox click;
  vistral_compositor::DragHandler draggable;
  vistral_compositor::DragAtHandler draggable_at;
  vistral_compositor::DragAtHandler draggable_velocity;  // (phase, dx, dy, vx, vy)
  vistral_compositor::RectHandler on_click_at;
  std::optional<Rect> rect;
};
std::optional<ClickHit> lookup_click_hit(std::span<const MountedNode> nodes,
                                         const ComputedLayout& layout, float x, float y);

// A double tap or long press resolved on its node: the node's closure with the press point
// relative to the node and the node's size, or else its ready message.
struct GestureResolved {
  struct Listo {
    MsgBox mensaje;
  };
  struct Cierre {
    vistral_compositor::RectHandler fn;
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
  };
  std::variant<Listo, Cierre> gesto;

  // The message the gesture gives now: a copy of the ready one, or the closure's answer.
  MsgBox disparar() const;
};

// The gesture of a node with `closure` and `ready` pressed at window point (x, y).
GestureResolved resolve_gesture(const vistral_compositor::RectHandler& closure, const MsgBox& ready,
                                const std::optional<Rect>& rect, float x, float y);

// A pinch or rotation handler with the point relative to its node ((0, 0) without a rectangle).
struct GestureHit {
  vistral_compositor::GestureHandler fn;
  float x = 0.f;
  float y = 0.f;
};
struct RippleHit {
  vistral_compositor::RippleSpec spec;
  float x = 0.f;
  float y = 0.f;
};
struct DoubleTapHit {
  GestureResolved gesture;
  bool exclusive = false;
};
// A selectable plain-text node: its text attributes, shared with the node, and its rectangle.
struct SelectableNode {
  std::shared_ptr<const vistral_compositor::TextSpec> text;
  Rect rect;
};
struct SelectableHit {
  std::shared_ptr<const vistral_compositor::TextSpec> text;
  std::uint64_t key = 0;
  Rect rect;
};

// The topmost node of the active tree under (x, y) that carries each kind of handler.
std::shared_ptr<const vistral_compositor::CargaArrastre> carga_hit(const RenderCache& cache,
                                                                   float x, float y);
std::optional<GestureHit> scale_hit_from_cache(const RenderCache& cache, float x, float y);
std::optional<GestureHit> rotate_hit_from_cache(const RenderCache& cache, float x, float y);
std::optional<RippleHit> ripple_hit_from_cache(const RenderCache& cache, float x, float y);
std::optional<DoubleTapHit> double_tap_hit_from_cache(const RenderCache& cache, float x, float y);
std::optional<GestureResolved> long_press_hit_from_cache(const RenderCache& cache, float x,
                                                         float y);
// None when the topmost node with a selection key is not plain text with a rectangle.
std::optional<SelectableHit> selectable_hit_from_cache(const RenderCache& cache, float x, float y);

// The first node carrying `key`, in the overlay first and then in the main tree; a first node
// that is not plain text with a rectangle does not count, and later ones are not tried.
std::optional<SelectableNode> selectable_by_key(const RenderCache& cache, std::uint64_t key);
std::optional<SelectableNode> selectable_node_in(std::span<const MountedNode> nodes,
                                                 const ComputedLayout& layout, std::uint64_t key);

// Text a selection can live in: neither coloured runs nor styled spans.
bool texto_plano(const vistral_compositor::TextSpec& text);

}  // namespace vistral_ui
