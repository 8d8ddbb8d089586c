// Mouse buttons of the main window: presses, clicks and gestures. Drags and text selection have
// their own files; a press only starts them.
#include "vistral_ui/botones.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <utility>

#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/switches.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;
namespace vc = vistral_compositor;
namespace hit = vc::render::hit;
using vistral_hal::aviso::escribir;

// Where a press landed and what it hit, for a developer chasing a click that goes astray.
void diagnosticar_clic(const RenderCache& cache, float x, float y, bool vigente) {
  // `vigente` tells whether the cache was there before this press; by now it has been rebuilt if
  // it was not.
  escribir(fmt::format("[click-diag] handle_left_press cursor=({:.0f},{:.0f}) cache={}", x, y,
                       vigente ? "vigente" : "frío→reconstruido"));
  const ArbolHit t = arbol_activo(cache, x, y);
  if (auto i = hit::hit_test_click(t.nodes, *t.layout, x, y)) {
    const vc::MountedNode& n = t.nodes[*i];
    const std::optional<Rect> r = t.layout->get(n.layout_node);
    escribir(fmt::format(
        "[click-diag] cursor=({:.0f},{:.0f}) GANA idx={} rect={} on_click={} on_click_screen={} "
        "over_layer={}",
        x, y, *i, r ? fmt::format("Some({})", vistral_layout::debug_string(*r)) : "None",
        n.on_click.has_value(), static_cast<bool>(n.raro().on_click_screen), n.over_layer));
  } else {
    escribir(fmt::format("[click-diag] cursor=({:.0f},{:.0f}) sin hit", x, y));
  }
  // Lists each over_layer node that contains the pointer, winner or not, which shows what lies
  // stacked at that point.
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    const vc::MountedNode& n = t.nodes[i];
    if (!n.over_layer) continue;
    const std::optional<Rect> r = t.layout->get(n.layout_node);
    if (!r || !(x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h)) continue;
    escribir(fmt::format(
        "[click-diag]   over idx={} subtree_end={} rect=({:.0f},{:.0f},{:.0f},{:.0f}) → contiene "
        "el cursor",
        i, n.subtree_end, r->x, r->y, r->w, r->h));
  }
}

// The click target after an update earlier in the same press: the trees the application would
// draw next, built, looked up and thrown away (the cache stays stale until the next frame).
// The clicked node of trees built afresh, with the drag load it carries: a press that ends a
// selection has made the cache stale, and its drag must still show its ghost.
struct ClicNuevo {
  ClickHit hit;
  std::shared_ptr<const vc::CargaArrastre> load;
};

// Looks the node up a second time because its index is needed to read the load. The shared pointer
// keeps the load alive after the caller throws the trees away.
std::optional<ClicNuevo> clic_en(std::span<const vc::MountedNode> nodes,
                                 const ComputedLayout& layout, float x, float y) {
  std::optional<ClickHit> c = lookup_click_hit(nodes, layout, x, y);
  if (!c) return std::nullopt;
  const auto i = hit::hit_test_click(nodes, layout, x, y);
  return ClicNuevo{std::move(*c), i ? nodes[*i].raro().carga_arrastre : nullptr};
}

// Views and overlay are laid out at the size of the surface, each in its own layout tree, so
// positions match the pointer's. Any layout failure is fatal.
std::optional<ClicNuevo> clic_en_arboles_nuevos(RuntimeState& s, const AppOps& app,
                                                const plat::sys::MonotonicClock& clock, float x,
                                                float y) {
  if (!s.model.has_value()) fatal("model");
  const float w = static_cast<float>(s.surface.config().width);
  const float h = static_cast<float>(s.surface.config().height);
  ViewCore vista = resolve_layout_builders(app, s.model, w, h, s.typesetter, clock);
  std::optional<ViewCore> encima = vigia::aplicar_view_overlay(app, s.model, clock);

  LayoutTree arbol = LayoutTree::make();
  Mounted principal = vc::render::montaje::mount(arbol, std::move(vista));
  auto layout = vc::render::medicion::compute_layout(arbol, principal, w, h, s.typesetter);
  if (!layout) fatal("layout");
  if (!encima) return clic_en(principal.nodes, *layout, x, y);

  LayoutTree arbol_encima = LayoutTree::make();
  Mounted capa = vc::render::montaje::mount(arbol_encima, std::move(*encima));
  auto layout_encima = vc::render::medicion::compute_layout(arbol_encima, capa, w, h, s.typesetter);
  if (!layout_encima) fatal("layout overlay");
  // An overlay that takes the pointer has the last word: if nothing in it is clickable there, the
  // result is empty and the main tree behind it is not tried.
  if (hit::hit_test_takes_pointer(capa.nodes, *layout_encima, x, y))
    return clic_en(capa.nodes, *layout_encima, x, y);
  return clic_en(principal.nodes, *layout, x, y);
}

}  // namespace

// Both limits are inclusive, and a clock reading earlier than the last tap counts as no time
// passed. The distance is a straight line: 3 across and 4 down is 5.
bool double_tap_qualifies(const std::optional<LastTap>& last,
                          std::chrono::steady_clock::time_point now, double x, double y) {
  if (!last) return false;
  const auto pasado = now >= last->at ? now - last->at : decltype(now - now)::zero();
  if (pasado > kDoubleTapWindow) return false;
  return std::hypot(x - last->x, y - last->y) <= kDoubleTapDistance;
}

// A node without a rectangle, or no wider than kMinClickScreenWidth, gives the press point with
// zero size instead.
Rect click_screen_rect(const std::optional<Rect>& node, float x, float y) {
  if (node && node->w > kMinClickScreenWidth) return *node;
  return {x, y, 0.f, 0.f};
}

bool click_diag_enabled() {
  return switches::click_diag();
}

// Runs the handlers of a press in order: screen-rectangle click, focus, selection, double tap,
// long press, ripple, and last the click or drag. Most clicks are only stored in pending_click;
// handle_left_release sends them, or fire_due_gestures when a double tap could still follow.
void Runtime::handle_left_press(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  InputState& in = s.input;
  const pw::WindowId ventana = s.window->id();
  const double px = in.pointer_x;
  const double py = in.pointer_y;
  const float x = static_cast<float>(px);
  const float y = static_cast<float>(py);

  // Must be read before the next line, which fills the cache and would make it look valid in the
  // log.
  const bool vigente = s.render_cache.has_value();
  hit_cache_fresca(s, app_, o_.clock);
  if (click_diag_enabled()) diagnosticar_clic(*s.render_cache, x, y, vigente);

  // A node that wants its screen rectangle takes the whole press.
  {
    const ArbolHit t = arbol_activo(*s.render_cache, x, y);
    if (auto i = hit::hit_test_click(t.nodes, *t.layout, x, y)) {
      const vc::MountedNode& n = t.nodes[*i];
      if (const vc::RectHandler& f = n.raro().on_click_screen) {
        const Rect r = click_screen_rect(t.layout->get(n.layout_node), x, y);
        MsgBox m = f(r.x, r.y, r.w, r.h);
        // The handler runs now but its message waits for the release. The press ends here even if
        // the handler gave no message, so it moves no focus and starts no drag.
        if (m) in.pending_click = PendingClick{std::move(m), std::nullopt, px, py, false};
        return;
      }
    }
  }

  // Each of the steps below that changes something makes the cache stale; the later ones then
  // stand aside for this press, so it never acts on a picture the user no longer sees.
  if (s.render_cache) {
    const ArbolHit t = arbol_activo(*s.render_cache, x, y);
    const auto key = hit::hit_test_focusable(t.nodes, *t.layout, x, y);
    if (key && in.focused_key != key) {
      in.focused_key = key;
      s.invalidar_render();
    }
  }

  press_selection(loop);
  const auto now = o_.clock.now();

  bool consumido = false;
  std::optional<pw::Instant> deadline;
  if (s.render_cache) {
    if (auto dt = double_tap_hit_from_cache(*s.render_cache, x, y)) {
      // A first tap is remembered, and on an exclusive node its click gets a deadline. A second
      // tap in time and near enough fires the gesture and clears last_tap, so a third tap counts
      // as a first one again.
      if (double_tap_qualifies(in.last_tap, now, px, py)) {
        in.last_tap.reset();
        if (dt->exclusive) {
          in.pending_click.reset();  // the first tap's deferred click
          consumido = true;
        }
        if (MsgBox m = dt->gesture.disparar()) dispatch_model(loop, std::move(m));
        loop.request_redraw(ventana);
      } else {
        in.last_tap = LastTap{now, px, py};
        if (dt->exclusive) deadline = now + kClickDeferral;
      }
    }
  }

  if (s.render_cache) {
    // Only arms the gesture. fire_due_gestures fires it at the deadline, and a release before that
    // clears it.
    if (auto g = long_press_hit_from_cache(*s.render_cache, x, y))
      in.pending_long_press = PendingLongPress{
          std::make_shared<const GestureResolved>(std::move(*g)), now + kLongPressDelay, px, py};
  }

  if (s.render_cache) {
    const ArbolHit t = arbol_activo(*s.render_cache, x, y);
    if (auto i = hit::hit_test_ripple(t.nodes, *t.layout, x, y)) {
      const vc::MountedNode& n = t.nodes[*i];
      const vc::RippleSpec spec = *n.raro().ripple;
      // Without a rectangle the splash starts at the window point itself.
      const Rect origen = t.layout->get(n.layout_node).value_or(Rect{});
      // The splash point is relative to the node: a press at (50, 25) on a node placed at (40, 10)
      // starts at (10, 15).
      in.ripples.trigger(spec.key, x - origen.x, y - origen.y, spec.color, spec.duration, now);
      s.invalidar_render();
      loop.request_redraw(ventana);
    }
  }

  std::optional<ClickHit> objetivo;
  std::shared_ptr<const vc::CargaArrastre> carga;
  // The click lookup does not stand aside when the cache is stale, or a press that moved the focus
  // would lose its click. It builds fresh trees instead.
  if (s.render_cache) {
    const ArbolHit t = arbol_activo(*s.render_cache, x, y);
    objetivo = lookup_click_hit(t.nodes, *t.layout, x, y);
    carga = carga_hit(*s.render_cache, x, y);
  } else if (auto nuevo = clic_en_arboles_nuevos(s, app_, o_.clock, x, y)) {
    objetivo = std::move(nuevo->hit);
    carga = std::move(nuevo->load);
  }
  if (!objetivo) return;
  ClickHit& c = *objetivo;

  // A consumed press (the second tap of an exclusive double tap) gives no click.
  auto pendiente = [&](MsgBox m) {
    // Without a deadline the release sends the message at once; with one, it goes out no earlier
    // than the deadline.
    if (!m || consumido) return;
    in.pending_click = PendingClick{std::move(m), deadline, px, py, false};
  };
  // The first matching kind wins, and drags come before clicks. Velocity and plain drags queue no
  // click; a positional drag can send one through on_click_at. Kinds that need the node's
  // rectangle are passed over when it has none.
  if (c.draggable_velocity) {
    start_drag(loop, DragVelocity{c.draggable_velocity}, c.drag_payload, std::move(carga));
  } else if (c.draggable_at && c.rect) {
    const float rx = x - c.rect->x;
    const float ry = y - c.rect->y;
    if (c.on_click_at) {
      MsgBox m = c.on_click_at(rx, ry, c.rect->w, c.rect->h);
      // Waits when a drop or a second tap could still make this press something else.
      if (c.drag_payload || deadline) {
        pendiente(std::move(m));
      } else if (m && !consumido) {
        // With no payload and no deadline nothing can turn this press into something else, so the
        // message goes out at the press, before the drag starts.
        dispatch_model(loop, std::move(m));
      }
    }
    start_drag(loop, DragAt{c.draggable_at, rx, ry}, c.drag_payload, std::move(carga));
    loop.request_redraw(ventana);
  } else if (c.draggable) {
    start_drag(loop, DragPlain{c.draggable}, c.drag_payload, std::move(carga));
  } else if (c.on_click_at && c.rect) {
    pendiente(c.on_click_at(x - c.rect->x, y - c.rect->y, c.rect->w, c.rect->h));
  } else {
    pendiente(std::move(c.click));
  }
}

// Restores the cursor, drops a long press that has not fired, then settles the click, the
// selection and the drag in that order. The click's message is therefore dispatched before
// end_drag handles a drop.
void Runtime::handle_left_release(pw::ActiveLoop& loop) {
  if (!state_) return;
  InputState& in = state_->input;
  release_drag_cursor(loop);
  in.pending_long_press.reset();
  // The slot is emptied before the dispatch, so the same click cannot be sent twice.
  if (std::optional<PendingClick> c = std::exchange(in.pending_click, std::nullopt)) {
    // If the deferral ends 300 ms after the press, a release at 120 ms puts the click back marked
    // as released, while one at 350 ms sends it now.
    if (!c->deadline || o_.clock.now() >= *c->deadline) {
      dispatch_model(loop, std::move(c->message));
    } else {
      // The idle step delivers it when the double-tap deferral ends.
      c->released = true;
      in.pending_click = std::move(c);
    }
  }
  end_selection(loop);
  end_drag(loop);
}

// Works out the message at the press and stores it with the pointer position; handle_right_release
// sends it.
void Runtime::handle_right_press(pw::ActiveLoop&) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const ArbolHit t = arbol_activo(hit_cache_fresca(s, app_, o_.clock), x, y);
  const auto i = hit::hit_test_right_click(t.nodes, *t.layout, x, y);
  if (!i) return;
  const vc::MountedNode& n = t.nodes[*i];
  const vc::ViewRare& raro = n.raro();
  // Without a rectangle the node counts as placed at (0, 0) with no size, so the handlers still
  // run.
  const Rect r = t.layout->get(n.layout_node).value_or(Rect{});
  // The first handler the node has answers, even with nothing.
  MsgBox m;
  if (raro.on_right_click_screen)
    m = raro.on_right_click_screen(x, y, r.w, r.h);
  else if (raro.on_right_click_at)
    m = raro.on_right_click_at(x - r.x, y - r.y, r.w, r.h);
  else
    m = raro.on_right_click;
  if (m)
    s.input.pending_right_click =
        PendingRightClick{std::move(m), s.input.pointer_x, s.input.pointer_y};
}

void Runtime::handle_right_release(pw::ActiveLoop& loop) {
  if (!state_) return;
  // Takes the message out of its slot first, so a release without a stored right press does
  // nothing.
  if (auto c = std::exchange(state_->input.pending_right_click, std::nullopt))
    dispatch_model(loop, std::move(c->message));
}

// Unlike the other two buttons, a middle click is sent at the press and has no pending slot.
void Runtime::handle_middle_press(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const ArbolHit t = arbol_activo(hit_cache_fresca(s, app_, o_.clock), x, y);
  const auto i = hit::hit_test_middle_click(t.nodes, *t.layout, x, y);
  if (!i) return;
  MsgBox m = t.nodes[*i].raro().on_middle_click;
  if (m) dispatch_model(loop, std::move(m));
}

// Sends the long press and the deferred click whose time has come, then returns the nearest
// deadline still open, or nothing. The idle step uses that time to decide how long the loop may
// sleep.
std::optional<pw::Instant> Runtime::fire_due_gestures(pw::ActiveLoop& loop, pw::Instant now) {
  if (!state_) return std::nullopt;
  InputState& in = state_->input;
  if (in.pending_long_press && now >= in.pending_long_press->deadline) {
    const auto lp = std::exchange(in.pending_long_press, std::nullopt);
    if (MsgBox m = lp->gesture->disparar()) dispatch_model(loop, std::move(m));
  }
  // A click still held down waits for its release, however old its deadline.
  if (in.pending_click && in.pending_click->released && in.pending_click->deadline &&
      now >= *in.pending_click->deadline) {
    auto c = std::exchange(in.pending_click, std::nullopt);
    dispatch_model(loop, std::move(c->message));
  }

  // Computed after the dispatches, from what is still pending. A long press due at 500 and a
  // released click due at 300 give 300; a click still held adds no deadline, since its release
  // will settle it.
  std::optional<pw::Instant> siguiente;
  if (in.pending_long_press) siguiente = in.pending_long_press->deadline;
  if (in.pending_click && in.pending_click->released && in.pending_click->deadline)
    siguiente =
        siguiente ? std::min(*siguiente, *in.pending_click->deadline) : *in.pending_click->deadline;
  return siguiente;
}

}  // namespace vistral_ui
