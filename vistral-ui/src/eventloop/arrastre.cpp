// Drag and drop of the main window: the start at a left press, one step per pointer move, the
// drop and end call at the release, and the cancel when the window loses focus.
#include "vistral_ui/arrastre.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "plat/window/events.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/puntero.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;
namespace vc = vistral_compositor;
namespace hit = vistral_compositor::render::hit;
using Instante = std::chrono::steady_clock::time_point;

// The icon of the node under the pointer in the tree pointer lookups read; the arrow without a
// cache.
pw::CursorIcon icono_bajo_el_puntero(const RuntimeState& s) {
  if (!s.render_cache) return pw::CursorIcon::Default;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const ArbolHit t = arbol_activo(*s.render_cache, x, y);
  return puntero::icono_de(hit::hit_test_cursor(t.nodes, *t.layout, x, y));
}

// The drop target under the pointer; drop targets always come from the main tree.
std::optional<std::size_t> destino_bajo_el_puntero(const RenderCache& c, double x, double y) {
  return hit::hit_test_drop(c.mounted.nodes, c.layout, static_cast<float>(x),
                            static_cast<float>(y));
}

// The handler's call with phase `fase`; `a` and `b` are the velocity of a velocity drag.
MsgBox llamar(const DragHandlerKind& h, vc::DragPhase fase, float dx, float dy, float a = 0.f,
              float b = 0.f) {
  return std::visit(
      [&](const auto& k) -> MsgBox {
        using K = std::decay_t<decltype(k)>;
        // An empty handler counts as one that answered with no message. DragAt adds the press
        // point stored in it, and the last branch, DragVelocity, adds the velocity.
        if (!k.handler) return {};
        if constexpr (std::is_same_v<K, DragPlain>) {
          return k.handler(fase, dx, dy);
        } else if constexpr (std::is_same_v<K, DragAt>) {
          return k.handler(fase, dx, dy, k.x0, k.y0);
        } else {
          return k.handler(fase, dx, dy, a, b);
        }
      },
      h);
}

}  // namespace

// Reports a target once, after the pointer has stayed on it for kResorte. Entering target 5 starts
// the timer and gives nothing; the first call at or after kResorte gives 5, and later calls give
// nothing until the target changes or is left. Leaving clears `since`, so coming back to the same
// target starts a new wait.
std::optional<std::size_t> paso_del_resorte(SpringTimer& timer, std::optional<std::size_t> target,
                                            Instante now) {
  if (!target) {
    timer.since.reset();
    return std::nullopt;
  }
  if (!timer.since || timer.target != *target) {
    timer = SpringTimer{now, *target, false};
    return std::nullopt;
  }
  if (timer.fired || now - *timer.since < kResorte) return std::nullopt;
  timer.fired = true;
  return *target;
}

// Adds up the movement of the samples in the window and divides it by the time from the first of
// them to `now`, in units per second. Samples of dx 10 taken 80 ms ago and dx 30 taken 30 ms ago
// give 40 / 0.08 = 500. No samples, or none recent enough, give zero.
Velocidad compute_drag_velocity(std::span<const DragSample> samples, Instante now) {
  if (samples.empty()) return {};
  // A clock too young to go back 100 ms keeps only samples taken at `now`.
  const Instante cutoff =
      now.time_since_epoch() >= kVentanaVelocidad ? now - kVentanaVelocidad : now;
  const auto primera = std::find_if(samples.begin(), samples.end(),
                                    [&](const DragSample& m) { return m.at >= cutoff; });
  if (primera == samples.end()) return {};
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - primera->at);
  const auto seg = std::chrono::duration_cast<std::chrono::seconds>(ns);
  const float span =
      static_cast<float>(seg.count()) + static_cast<float>((ns - seg).count()) / 1e9f;
  // Under a millisecond the division would blow a small movement up into a huge speed, so the
  // result is zero. A first sample later than `now` gives a negative span and ends here too.
  if (!(span >= 0.001f)) return {};
  double sx = 0.0;
  double sy = 0.0;
  for (auto it = primera; it != samples.end(); ++it) {
    if (it->at < cutoff) continue;
    sx += it->dx;
    sy += it->dy;
  }
  return {static_cast<float>(sx) / span, static_cast<float>(sy) / span};
}

// Keeps the newest kDragSamples samples in the order they came, dropping from the front. The
// vector holds one extra for a moment, which is why start_drag reserves kDragSamples + 1.
void anotar_muestra(std::vector<DragSample>& samples, DragSample sample) {
  samples.push_back(sample);
  if (samples.size() > kDragSamples)
    samples.erase(samples.begin(),
                  samples.begin() + static_cast<std::ptrdiff_t>(samples.size() - kDragSamples));
}

// Replaces the whole drag state, so samples and spring timer start out fresh. The pointer position
// at the press becomes the last position, and the first drag_step measures its movement from
// there.
void Runtime::start_drag(pw::ActiveLoop& loop, DragHandlerKind handler,
                         std::optional<std::uint64_t> payload,
                         std::shared_ptr<const vc::CargaArrastre> load) {
  if (!state_) return;
  RuntimeState& s = *state_;
  const pw::WindowId ventana = s.window->id();
  DragState d{.payload = payload,
              .handler = std::move(handler),
              .last_x = s.input.pointer_x,
              .last_y = s.input.pointer_y,
              .load = std::move(load)};
  if (std::holds_alternative<DragVelocity>(d.handler)) d.samples.reserve(kDragSamples + 1);
  const bool plain = std::holds_alternative<DragPlain>(d.handler);
  s.input.drag = std::move(d);
  if (!plain) {
    loop.request_redraw(ventana);
    return;
  }
  // A plain drag with a payload marks the drop target under the press at once, without waiting for
  // a move, and asks for a redraw only if the target changed.
  if (payload && s.render_cache) {
    const auto t = destino_bajo_el_puntero(*s.render_cache, s.input.pointer_x, s.input.pointer_y);
    if (t != s.render_cache->drop_target) {
      s.render_cache->drop_target = t;
      loop.request_redraw(ventana);
    }
  }
}

// One step in fixed order: movement to the handler, then drop target, cursor and load, and last
// the spring's message. The position is read from s.input and not from the arguments, so the
// pointer must be stored there before the call.
void Runtime::drag_step(pw::ActiveLoop& loop, double, double) {
  if (!state_ || !state_->input.drag) return;
  RuntimeState& s = *state_;
  const pw::WindowId ventana = s.window->id();
  const Instante now = o_.clock.now();
  bool redibujar = false;
  {
    DragState& d = *s.input.drag;
    // Movement since the last step, not since the press: from (100, 50) to (104, 47) gives 4 and
    // -3.
    const float dx = static_cast<float>(s.input.pointer_x - d.last_x);
    const float dy = static_cast<float>(s.input.pointer_y - d.last_y);
    d.last_x = s.input.pointer_x;
    d.last_y = s.input.pointer_y;
    // A NaN compares unequal to zero, so it counts as movement.
    if (dx != 0.f || dy != 0.f) {
      if (std::holds_alternative<DragVelocity>(d.handler))
        anotar_muestra(d.samples, {now, double{dx}, double{dy}});
      MsgBox m = llamar(d.handler, vc::DragPhase::Move, dx, dy);
      if (m.has_value()) {
        if (!s.model.has_value()) fatal("model");
        // The render cache stays: the rest of this step still looks up drop targets in it.
        vigia::aplicar_update(app_, s.model, std::move(m), o_.clock);
      }
      redibujar = true;
    }
  }
  // The update may have ended the drag through nothing but this state; look again.
  if (!s.input.drag || !s.input.drag->payload) {
    if (redibujar) loop.request_redraw(ventana);
    return;
  }
  DragState& d = *s.input.drag;

  std::optional<std::size_t> target;
  MsgBox resorte;
  if (s.render_cache) {
    target = destino_bajo_el_puntero(*s.render_cache, s.input.pointer_x, s.input.pointer_y);
    if (target != s.render_cache->drop_target) {
      s.render_cache->drop_target = target;
      redibujar = true;
    }
    // The message is only kept here and applied at the end of the step, because an update may
    // change the drag and the cache that the lines in between still use.
    if (auto abre = paso_del_resorte(d.spring, target, now)) {
      const auto& nodo = s.render_cache->mounted.nodes[*abre];
      if (nodo.raro().on_drop_hover.has_value()) resorte = nodo.raro().on_drop_hover;
    }
  }

  // Ctrl wins over the target, so the copy cursor shows even where nothing accepts the drop.
  const vc::CursorKind cursor = s.input.modifiers.ctrl ? vc::CursorKind::Copy
                                : target               ? vc::CursorKind::Grabbing
                                                       : vc::CursorKind::NoDrop;
  if (s.input.drag_cursor != cursor) {
    s.input.drag_cursor = cursor;
    loop.set_cursor(ventana, puntero::icono_de(static_cast<std::uint8_t>(cursor)));
  }

  // A drag with a load asks for a redraw at each step, even when neither the movement nor the
  // target changed.
  if (d.load) redibujar = true;

  // Runs its body at most once per press: the flag set below stays up until release_drag_cursor
  // clears it.
  if (!s.input.drag_handoff) {
    const double x = s.input.pointer_x;
    const double y = s.input.pointer_y;
    // The size the frame lays the window out at.
    const double w = s.surface.config().width;
    const double h = s.surface.config().height;
    // The right and bottom edges are already outside: in a window 800 wide, x = 799.5 is inside
    // and x = 800 is not.
    const bool fuera = x < 0.0 || y < 0.0 || x >= w || y >= h;
    const std::size_t archivos = d.load && d.load->paths ? d.load->paths->size() : 0;
    if (fuera && archivos > 0) {
      vistral_hal::aviso::escribir(
          fmt::format("vistral: arrastre entregado al compositor — {} archivo(s)", archivos));
      // There is no bridge to the desktop's drag and drop: the files stay in the window.
      vistral_hal::aviso::escribir("vistral: …pero no hay puente (¿X11?), se queda adentro");
      s.input.drag_handoff = true;
      // Only the load is dropped. The drag goes on with its handler and payload, and since
      // drag_cursor is emptied too, the next step sets a cursor again.
      d.load.reset();
      if (s.input.drag_cursor) {
        s.input.drag_cursor.reset();
        loop.set_cursor(ventana, pw::CursorIcon::Default);
      }
    }
  }

  if (resorte.has_value()) {
    if (!s.model.has_value()) fatal("model");
    vigia::aplicar_update(app_, s.model, std::move(resorte), o_.clock);
    redibujar = true;
  }
  if (redibujar) loop.request_redraw(ventana);
}

// Gives the window back the icon of the node under the pointer, if a drag had changed it. The
// handoff flag is cleared in either case, so the next press starts without it.
void Runtime::release_drag_cursor(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  if (s.input.drag_cursor) {
    s.input.drag_cursor.reset();
    loop.set_cursor(s.window->id(), icono_bajo_el_puntero(s));
  }
  s.input.drag_handoff = false;
}

// Finishes the drag at the release: first the drop, then the handler's End call with the velocity.
// A drop target's message is applied before End is called, so the End message is applied to a
// model that has already taken the drop.
void Runtime::end_drag(pw::ActiveLoop& loop) {
  if (!state_ || !state_->input.drag) return;
  // The state is moved out and the slot emptied before any handler or update runs, so they find no
  // drag in progress and a second call returns at once.
  DragState d = std::move(*state_->input.drag);
  state_->input.drag.reset();
  const Instante now = o_.clock.now();
  if (d.payload) {
    // The drop must land on what the user sees now, even right after an update.
    hit_cache_fresca(*state_, app_, o_.clock);
    if (state_->render_cache) {
      const RenderCache& c = *state_->render_cache;
      const auto t = destino_bajo_el_puntero(c, state_->input.pointer_x, state_->input.pointer_y);
      if (t && c.mounted.nodes[*t].raro().on_drop) {
        const vc::DropHandler on_drop = c.mounted.nodes[*t].raro().on_drop;
        if (MsgBox m = on_drop(*d.payload); m.has_value()) {
          if (!state_->model.has_value()) fatal("model");
          vigia::aplicar_update(app_, state_->model, std::move(m), o_.clock);
        }
      }
    }
  }
  Velocidad v;
  // Uses the time read before the drop was handled, so a slow update does not stretch the span and
  // lower the speed. Other kinds of drag keep zero velocity.
  if (std::holds_alternative<DragVelocity>(d.handler)) v = compute_drag_velocity(d.samples, now);
  if (MsgBox m = llamar(d.handler, vc::DragPhase::End, 0.f, 0.f, v.vx, v.vy); m.has_value()) {
    if (!state_->model.has_value()) fatal("model");
    vigia::aplicar_update(app_, state_->model, std::move(m), o_.clock);
  }
  state_->invalidar_render();
  loop.request_redraw(state_->window->id());
}

// Ends the drag without dropping: the payload is ignored and the velocity is zero. The handler
// still gets its End call, so whatever it began at a Move can be closed.
void Runtime::cancel_drag(pw::ActiveLoop& loop) {
  if (!state_ || !state_->input.drag) return;
  DragState d = std::move(*state_->input.drag);
  state_->input.drag.reset();
  if (MsgBox m = llamar(d.handler, vc::DragPhase::End, 0.f, 0.f); m.has_value()) {
    if (!state_->model.has_value()) fatal("model");
    vigia::aplicar_update(app_, state_->model, std::move(m), o_.clock);
  }
  state_->invalidar_render();
  loop.request_redraw(state_->window->id());
}

}  // namespace vistral_ui
