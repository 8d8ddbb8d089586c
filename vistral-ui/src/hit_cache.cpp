/*
 * Builds the mounted trees and layouts that a point is tested against, and turns a point into what
 * the node under it offers. build_hit_cache fills s.render_cache from the current model, and the
 * lookups then only read it. A lookup by cache and point first picks one tree, overlay or main,
 * through arbol_activo, runs the hit test for its gesture and returns what the node found carries,
 * often with the point made relative to its rectangle. An index from a hit test means something
 * only in the tree it was run on.
 */
#include "vistral_ui/hit_cache.hpp"

#include <utility>
#include <vector>

#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/memo.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/retenido.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

namespace {

namespace vc = vistral_compositor;
namespace hit = vistral_compositor::render::hit;

// Empty when the layout has no rectangle for the node; the callers then use a fallback instead of
// dropping the hit.
std::optional<Rect> rect_de(const ArbolHit& t, std::size_t i) {
  return t.layout->get(t.nodes[i].layout_node);
}

// The point relative to the node's origin; the point itself without a rectangle.
std::pair<float, float> relativo(const std::optional<Rect>& r, float x, float y) {
  if (!r) return {x, y};
  return {x - r->x, y - r->y};
}

// The flag picks both the hit test and the handler returned, so the two must stay paired. A node
// at 10, 20 touched at 15, 27 gives 5, 7. A node without a rectangle gives 0, 0, unlike relativo,
// which gives the point itself.
std::optional<GestureHit> gesto_en(const RenderCache& cache, float x, float y, bool rotar) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = rotar ? hit::hit_test_rotate(t.nodes, *t.layout, x, y)
                       : hit::hit_test_scale(t.nodes, *t.layout, x, y);
  if (!i) return std::nullopt;
  const vc::ViewRare& raro = t.nodes[*i].raro();
  const auto r = rect_de(t, *i);
  const auto [rx, ry] = r ? std::pair{x - r->x, y - r->y} : std::pair{0.f, 0.f};
  return GestureHit{rotar ? raro.on_rotate : raro.on_scale, rx, ry};
}

// The node's text and rectangle when it can hold a selection.
std::optional<SelectableNode> seleccionable(const MountedNode& n, const ComputedLayout& layout) {
  // Text that is missing or styled, or a node the layout does not know, gives nothing.
  if (!n.text || !texto_plano(*n.text)) return std::nullopt;
  const auto r = layout.get(n.layout_node);
  if (!r) return std::nullopt;
  return SelectableNode{n.text, *r};
}

}  // namespace

bool overlay_takes_pointer(const OverlayCache& overlay, float x, float y) {
  return hit::hit_test_takes_pointer(overlay.mounted.nodes, overlay.layout, x, y);
}

// The overlay answers only where it takes the pointer; at other points the main tree does. The
// result points at the layout inside the cache, so it must not be kept across a rebuild.
ArbolHit arbol_activo(const RenderCache& cache, float x, float y) {
  if (cache.overlay && overlay_takes_pointer(*cache.overlay, x, y))
    return {cache.overlay->mounted.nodes, &cache.overlay->layout};
  return arbol_principal(cache);
}

ArbolHit arbol_principal(const RenderCache& cache) {
  return {cache.mounted.nodes, &cache.layout};
}

// Needs a model: without one, or when a layout cannot be computed, the program ends through fatal.
// The reference returned is to the value inside s.render_cache, so it is good only until that is
// reset or replaced.
RenderCache& build_hit_cache(RuntimeState& s, const AppOps& app,
                             const plat::sys::MonotonicClock& clock) {
  if (!s.model.has_value()) fatal("model");
  const float w = static_cast<float>(s.surface.config().width);
  const float h = static_cast<float>(s.surface.config().height);

  ViewCore view = resolve_layout_builders(app, s.model, w, h, s.typesetter, clock);
  std::optional<ViewCore> overlay_view = vigia::aplicar_view_overlay(app, s.model, clock);
  std::vector<vc::render::memo::TakenMemo> memos;
  // Has to run before the mount, which moves the view away; memos keeps the builders until
  // splice_memos needs them.
  vc::render::memo::take_memo_builders(view, memos);

  // The main tree lands on the kept layout tree, recycling what the last update left, exactly as
  // a frame would: the frame after this one recycles the result in turn.
  std::optional<ComputedLayout> rects = std::exchange(s.prev_rects, std::nullopt);
  std::optional<Mounted> previo = std::exchange(s.prev_mounted, std::nullopt);
  // Without leftovers from an update, the existing cache is taken apart for recycling. Its
  // rectangles move together with its nodes, so both come from the same pass.
  if (!previo && s.render_cache) {
    rects = std::move(s.render_cache->layout);
    previo = std::move(s.render_cache->mounted);
    // Its contents have just been moved from, so nobody may find it until it is filled again
    // below.
    s.render_cache.reset();
  }
  auto montado = vc::render::retenido::mount_incremental_reciclando(
      s.main_tree, std::move(view), std::exchange(s.retained_layout, std::nullopt),
      std::move(previo));
  s.retained_layout = std::move(montado.retained);
  Mounted mounted = std::move(montado.mounted);
  auto computed = vc::render::medicion::compute_layout(s.main_tree, mounted, w, h, s.typesetter,
                                                       std::move(rects));
  if (!computed) fatal("layout");
  ComputedLayout layout = std::move(*computed);
  // Memo subtrees are spliced in after layout; without them their nodes could not be hit.
  if (!memos.empty())
    vc::render::memo::splice_memos(mounted.nodes, layout, memos, s.memos, s.typesetter);

  std::optional<OverlayCache> overlay;
  if (overlay_view) {
    // The overlay gets a new tree and a full mount on each build; only the main tree recycles.
    s.overlay_tree = LayoutTree::make();
    Mounted om = vc::render::montaje::mount(s.overlay_tree, std::move(*overlay_view));
    auto ol = vc::render::medicion::compute_layout(s.overlay_tree, om, w, h, s.typesetter);
    if (!ol) fatal("layout overlay");
    overlay = OverlayCache{std::move(om), std::move(*ol)};
  }

  s.render_cache =
      RenderCache{std::nullopt, std::move(overlay), std::move(mounted), std::move(layout)};
  // What is on screen is not what the cache now holds: the next redraw must not re-present it.
  s.last_frame.reset();
  return *s.render_cache;
}

// An existing cache is returned as it is, without comparing it with the model or the surface size.
// Code that needs new contents has to reset render_cache first or call build_hit_cache.
RenderCache& hit_cache_fresca(RuntimeState& s, const AppOps& app,
                              const plat::sys::MonotonicClock& clock) {
  if (s.render_cache) return *s.render_cache;
  return build_hit_cache(s, app, clock);
}

// The caller chooses the tree here, and nodes and layout must belong together, since the rectangle
// is looked up by the node's layout_node. That rectangle may be absent in the result.
std::optional<ClickHit> lookup_click_hit(std::span<const MountedNode> nodes,
                                         const ComputedLayout& layout, float x, float y) {
  const auto i = hit::hit_test_click(nodes, layout, x, y);
  if (!i) return std::nullopt;
  const MountedNode& n = nodes[*i];
  const vc::ViewRare& raro = n.raro();
  return ClickHit{raro.drag_payload,  n.on_click,       raro.draggable,           raro.draggable_at,
                  raro.on_drag_fling, raro.on_click_at, layout.get(n.layout_node)};
}

// The closure wins over the ready message; without a rectangle the closure gets the point itself
// and a size of 0 × 0.
GestureResolved resolve_gesture(const vc::RectHandler& cierre, const MsgBox& listo,
                                const std::optional<Rect>& r, float x, float y) {
  // With a rectangle of 80 × 30 at 10, 20, a touch at 50, 35 gives the closure 40, 15, 80, 30.
  if (cierre) {
    const auto [rx, ry] = relativo(r, x, y);
    return {GestureResolved::Cierre{cierre, rx, ry, r ? r->w : 0.f, r ? r->h : 0.f}};
  }
  return {GestureResolved::Listo{listo}};
}

// Resolving only stores the closure; it runs here, once per call. A ready message is copied out,
// so the gesture keeps its own.
MsgBox GestureResolved::disparar() const {
  if (const auto* c = std::get_if<Cierre>(&gesto)) return c->fn(c->x, c->y, c->w, c->h);
  return std::get<Listo>(gesto).mensaje;
}

// Null when no click target is under the point; otherwise the node's own pointer is passed on
// unchanged.
std::shared_ptr<const vc::CargaArrastre> carga_hit(const RenderCache& cache, float x, float y) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = hit::hit_test_click(t.nodes, *t.layout, x, y);
  if (!i) return nullptr;
  return t.nodes[*i].raro().carga_arrastre;
}

std::optional<GestureHit> scale_hit_from_cache(const RenderCache& cache, float x, float y) {
  return gesto_en(cache, x, y, false);
}

std::optional<GestureHit> rotate_hit_from_cache(const RenderCache& cache, float x, float y) {
  return gesto_en(cache, x, y, true);
}

std::optional<RippleHit> ripple_hit_from_cache(const RenderCache& cache, float x, float y) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = hit::hit_test_ripple(t.nodes, *t.layout, x, y);
  if (!i) return std::nullopt;
  const auto r = rect_de(t, *i);
  const auto [rx, ry] = r ? std::pair{x - r->x, y - r->y} : std::pair{0.f, 0.f};
  // The dereference relies on hit_test_ripple reporting only nodes that carry a ripple.
  return RippleHit{*t.nodes[*i].raro().ripple, rx, ry};
}

std::optional<DoubleTapHit> double_tap_hit_from_cache(const RenderCache& cache, float x, float y) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = hit::hit_test_double_tap(t.nodes, *t.layout, x, y);
  if (!i) return std::nullopt;
  const vc::ViewRare& raro = t.nodes[*i].raro();
  return DoubleTapHit{
      resolve_gesture(raro.on_double_tap_at, raro.on_double_tap, rect_de(t, *i), x, y),
      raro.double_tap_exclusive};
}

std::optional<GestureResolved> long_press_hit_from_cache(const RenderCache& cache, float x,
                                                         float y) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = hit::hit_test_long_press(t.nodes, *t.layout, x, y);
  if (!i) return std::nullopt;
  const vc::ViewRare& raro = t.nodes[*i].raro();
  return resolve_gesture(raro.on_long_press_at, raro.on_long_press, rect_de(t, *i), x, y);
}

std::optional<SelectableHit> selectable_hit_from_cache(const RenderCache& cache, float x, float y) {
  const ArbolHit t = arbol_activo(cache, x, y);
  const auto i = hit::hit_test_selectable(t.nodes, *t.layout, x, y);
  if (!i) return std::nullopt;
  // A hit is not enough: styled text under the point gives nothing, and the search does not go on
  // to a node behind it.
  const auto s = seleccionable(t.nodes[*i], *t.layout);
  if (!s) return std::nullopt;
  return SelectableHit{s->text, *t.nodes[*i].raro().selectable, s->rect};
}

// The first node in list order with this key decides. If it cannot hold a selection the search
// ends empty, even if a later node has the same key.
std::optional<SelectableNode> selectable_node_in(std::span<const MountedNode> nodes,
                                                 const ComputedLayout& layout, std::uint64_t key) {
  for (const MountedNode& n : nodes)
    if (n.raro().selectable == key) return seleccionable(n, layout);
  return std::nullopt;
}

// No point is involved, so the overlay is searched first wherever the pointer is; a key present in
// both trees resolves to the overlay's node. The main tree is still tried when the overlay gives
// nothing.
std::optional<SelectableNode> selectable_by_key(const RenderCache& cache, std::uint64_t key) {
  if (cache.overlay)
    if (auto s = selectable_node_in(cache.overlay->mounted.nodes, cache.overlay->layout, key))
      return s;
  return selectable_node_in(cache.mounted.nodes, cache.layout, key);
}

bool texto_plano(const vc::TextSpec& t) {
  // Runs change how the text is drawn even when the list is empty; an empty span list does not.
  return !t.runs && !(t.spans && !t.spans->empty());
}

}  // namespace vistral_ui
