// Secondary windows: further top-level windows drawn with the primary window's GPU stack. They
// show the toolkit's default root node; their input reaches the nodes of their own retained
// tree.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <variant>

#include "plat/window/events.hpp"
#include "vistral_compositor/render/capas.hpp"
#include "vistral_compositor/render/hit.hpp"
#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/render/montaje.hpp"
#include "vistral_compositor/render/rango.hpp"
#include "vistral_entrada/rueda.hpp"
#include "vistral_hal/aviso.hpp"
#include "vistral_ui/arranque.hpp"
#include "vistral_ui/arrastre.hpp"
#include "vistral_ui/fatal.hpp"
#include "vistral_ui/puntero.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/teclado.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;
namespace vc = vistral_compositor;
namespace hit = vistral_compositor::render::hit;
using vistral_compositor::DragPhase;
using vistral_hal::SurfaceError;

// No handler is attached to this root, so the message type is arbitrary and int serves.
vc::ViewCore default_view() {
  return vc::View<int>().take_core();
}

}  // namespace

// Finds the entry by the platform's window id, not by the application's id that open_window and
// close_window use. The result holds only until secondaries_ next changes, because an erase moves
// later entries down by one. A window outside the list gives nullopt.
std::optional<std::size_t> Runtime::secondary_index(pw::WindowId window) const {
  for (std::size_t i = 0; i < secondaries_.size(); ++i)
    if (secondaries_[i].window->id() == window) return i;
  return std::nullopt;
}

void Runtime::open_window(pw::ActiveLoop& loop, UserEvent::OpenWindow request) {
  // The application's id decides whether the window exists, so a repeated request never adds a
  // second entry with the same id.
  for (const SecondaryState& s : secondaries_) {
    if (s.id != request.id) continue;
    // An existing window is only brought forward; its title and size stay as they are.
    loop.focus_window(s.window->id());
    return;
  }
  // The surface below is built on the primary window's GPU stack in state_; until that exists the
  // request is dropped, not queued.
  if (!state_) return;
  auto created = loop.create_window(
      {.title = request.title, .logical_size = {request.width, request.height}, .visible = true});
  if (!created) {
    vistral_hal::aviso::escribir(
        fmt::format("open_window: no pude crear la ventana: {}", created.error()));
    return;
  }
  std::shared_ptr<pw::Window> window = std::move(*created);
  auto surface = vistral_hal::WindowSurface::make(state_->hal, window);
  if (!surface) {
    vistral_hal::aviso::escribir(fmt::format("open_window: no pude crear la surface: {}",
                                             vistral_hal::to_string(surface.error())));
    return;  // dropping the last reference closes the window
  }
  // The id has to be read here: the move into the new entry leaves `window` null.
  loop.request_redraw(window->id());
  secondaries_.push_back(
      SecondaryState{.window = std::move(window), .surface = std::move(*surface), .id = request.id});
}

// open_window refuses duplicate ids, so the first match is enough; an unknown id does nothing. The
// erase shifts the entries behind it, which is why callers holding an index test it again after a
// dispatch.
void Runtime::close_window(pw::ActiveLoop&, std::uint64_t id) {
  auto it = std::find_if(secondaries_.begin(), secondaries_.end(),
                         [&](const SecondaryState& s) { return s.id == id; });
  if (it != secondaries_.end()) secondaries_.erase(it);
}

// Draws one whole frame: acquires it, builds and measures a new tree at the frame's size, paints
// the scene, adds the GPU layers, presents, and then stores tree and layout in render_cache. The
// input handlers hit-test against that cache, so they see what was last presented.
void Runtime::render_secondary(pw::ActiveLoop& loop, std::size_t index) {
  // An index past the end is fatal here rather than ignored, so a caller that has dispatched a
  // message must check it first.
  if (index >= secondaries_.size()) fatal("índice de ventana secundaria fuera de rango");
  if (!state_) return;
  if (!state_->model.has_value()) fatal("model");
  SecondaryState& w = secondaries_[index];
  vc::ViewCore view = default_view();

  // The frame comes before any layout work. On failure the function leaves early and render_cache
  // keeps the previous tree, so input still has something to test against.
  auto frame = w.surface.acquire();
  if (!frame) {
    switch (frame.error().kind) {
      case SurfaceError::Kind::Occluded:
        // No redraw is requested while the window is hidden, since retrying at once would only
        // fail again.
        break;
      case SurfaceError::Kind::DeviceLost:
        // A lost surface keeps answering this until the rebuild replaces it, and the rebuild
        // redraws every secondary window: once it is pending, asking again would only spin.
        if (state_->gpu_rebuild_pending) break;
        loop.request_redraw(w.window->id());
        // Raised once per loss: if two secondary windows lose the device in turn, the first gets
        // here and wakes the primary window, and the second takes the break above.
        state_->gpu_rebuild_pending = true;
        loop.request_redraw(state_->window->id());
        break;
      default:
        // Any other failure reapplies the size the surface already has and tries again on the next
        // redraw.
        w.surface.resize(w.surface.config().width, w.surface.config().height);
        loop.request_redraw(w.window->id());
        break;
    }
    return;
  }
  // Layout uses the size of the frame actually acquired, not the last size asked for in a resize
  // event.
  const std::uint32_t W = frame->width;
  const std::uint32_t H = frame->height;

  w.layout = LayoutTree::make();
  vc::Mounted mounted = vc::render::montaje::mount(w.layout, std::move(view));
  auto layout = vc::render::medicion::compute_layout(w.layout, mounted, static_cast<float>(W),
                                                     static_cast<float>(H), w.typesetter);
  if (!layout) fatal("layout secundario");

  // Hover is tested again on the new layout with the last known pointer position, so the highlight
  // is right even when the content moved under a pointer that stayed still.
  const float px = static_cast<float>(w.pointer_x);
  const float py = static_cast<float>(w.pointer_y);
  const auto hover = hit::hit_test_hover(mounted.nodes, *layout, px, py);
  // A drop target is looked for only while this window has a drag, so none is highlighted
  // otherwise.
  std::optional<std::size_t> drop;
  if (w.drag) drop = hit::hit_test_drop(mounted.nodes, *layout, px, py);

  // The scene object is reused between frames; without the reset this frame's shapes would pile up
  // on the last one's.
  w.scene.reset();
  const vc::PaintFrame paint{mounted.nodes, *layout, hover, drop};
  vc::render::rango::paint_range(w.scene, paint, w.typesetter, 0, mounted.nodes.size());
  RuntimeState& s = *state_;
  // A failed render is reported and does not stop the frame, which still goes through the layers
  // and the present below.
  if (auto r = s.renderer.render(s.hal, w.scene, *frame, {0.f, 0.f, 0.f, 1.f}); !r)
    vistral_hal::aviso::escribir(
        fmt::format("render secundario error: {}", vistral_raster::to_string(r.error())));

  plat::gpu::CommandEncoder encoder = s.hal.device.create_command_encoder("vistral-ui-sec-gpu");
  // The encoder is finished and submitted only when paint_gpu returns true; otherwise it is
  // dropped without reaching the queue.
  if (vc::render::capas::paint_gpu(
          mounted.nodes, *layout,
          {s.hal.device, s.hal.queue, encoder, frame->intermediate_view, W, H}))
    s.hal.queue.submit(encoder.finish());

  notificar_present(loop, w.window->id());
  w.surface.present(std::move(*frame), s.hal);
  // Moved last, because scene painting and the GPU layers read `mounted` and `layout` up to this
  // point.
  w.render_cache = SecondaryCache{std::move(mounted), std::move(*layout)};
}

// The update runs before the repaint so that the frame is drawn after the message has been
// applied. The message may also have closed windows, hence the bounds test between the two.
void Runtime::dispatch_and_render_secondary(pw::ActiveLoop& loop, std::size_t index,
                                            MsgBox message) {
  dispatch_model(loop, std::move(message));
  if (index < secondaries_.size()) render_secondary(loop, index);
}

void Runtime::handle_secondary_event(pw::ActiveLoop& loop, std::size_t index,
                                     pw::WindowEvent event) {
  // Messages may close windows; every step looks the window up again before repainting.
  auto repaint = [&] {
    if (index < secondaries_.size()) render_secondary(loop, index);
  };
  auto apply = [&](MsgBox m) {
    if (m.has_value()) dispatch_model(loop, std::move(m));
  };
  SecondaryState& w = secondaries_[index];
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, pw::Resized>) {
          // The surface must take the new size before the repaint, which lays out at the size of
          // the frame it acquires.
          w.surface.resize(e.pixel_size.width, e.pixel_size.height);
          repaint();
        } else if constexpr (std::is_same_v<E, pw::ScaleFactorChanged> ||
                             std::is_same_v<E, pw::RedrawRequested>) {
          repaint();
        } else if constexpr (std::is_same_v<E, pw::CloseRequested>) {
          // This destroys the entry `w` refers to, so nothing may touch `w` afterwards.
          secondaries_.erase(secondaries_.begin() + static_cast<std::ptrdiff_t>(index));
        } else if constexpr (std::is_same_v<E, pw::ModifiersChanged>) {
          // Modifiers are kept per window and arrive as their own event; the next key press here
          // reads them from `w`.
          w.modifiers = modifiers_de(e.modifiers);
        } else if constexpr (std::is_same_v<E, pw::KeyboardInput>) {
          // Keys go to the application with this window's modifiers: no repeat, debug line,
          // focus traversal or copy here.
          if (!state_) return;
          if (!state_->model.has_value()) fatal("model");
          MsgBox m = app_.on_key(state_->model, key_event_de(e.key, w.modifiers));
          if (m.has_value()) dispatch_model(loop, std::move(m));
          // Repaints whether or not the key produced a message.
          repaint();
        } else if constexpr (std::is_same_v<E, pw::PointerMoved>) {
          secondary_pointer_moved(loop, index, e.x, e.y);
        } else if constexpr (std::is_same_v<E, pw::MouseWheel>) {
          // Before the first presented frame there is no tree to scroll.
          if (!w.render_cache) return;
          const auto [dx, dy] = puntero::pasos_de_rueda(e.delta, vistral_entrada::politica_rueda());
          const auto& c = *w.render_cache;
          const auto chain =
              hit::hit_test_scroll_chain(c.mounted.nodes, c.layout, static_cast<float>(w.pointer_x),
                                         static_cast<float>(w.pointer_y));
          // The messages are all worked out from one tree before the loop body runs. Each repaint
          // replaces the cache `c` refers to, so the body must not read `c`.
          for (MsgBox& m : hit::consume_scroll_chain(c.mounted.nodes, chain, dx, dy)) {
            apply(std::move(m));
            repaint();
          }
        } else if constexpr (std::is_same_v<E, pw::MouseInput>) {
          if (e.button != pw::MouseButton::Left) return;
          if (e.state == pw::ElementState::Pressed)
            secondary_left_pressed(loop, index);
          else
            secondary_left_released(loop, index);
        }
      },
      event);
}

// Works in two modes. During a drag the motion goes to the drag's handler and the window is
// repainted every time; otherwise it updates the hover and feeds on_pointer_move, and repaints
// only if a message came back or the hovered node changed.
void Runtime::secondary_pointer_moved(pw::ActiveLoop& loop, std::size_t index, double x, double y) {
  SecondaryState& w = secondaries_[index];
  // The old position is kept for the step size: moving from x = 100 to x = 104 gives dx = 4.
  const double prev_x = std::exchange(w.pointer_x, x);
  const double prev_y = std::exchange(w.pointer_y, y);
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (w.drag) {
    const auto dx = static_cast<float>(x - prev_x);
    const auto dy = static_cast<float>(y - prev_y);
    if (dx != 0.f || dy != 0.f) {  // a NaN counts as movement
      MsgBox m = std::visit(
          [&](auto& k) -> MsgBox {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, SecondaryDrag::Plain>) {
              return k.handler(DragPhase::Move, dx, dy);
            } else if constexpr (std::is_same_v<K, SecondaryDrag::At>) {
              // x0 and y0 are the press point inside the node, passed unchanged with every step,
              // so the handler can tell where the node was grabbed.
              return k.handler(DragPhase::Move, dx, dy, k.x0, k.y0);
            } else {
              // Each step is stored with its time for the speed worked out on release. Until then
              // the handler gets zeros in the two velocity places.
              anotar_muestra(k.samples, {o_.clock.now(), x - prev_x, y - prev_y});
              return k.handler(DragPhase::Move, dx, dy, 0.f, 0.f);
            }
          },
          w.drag->kind);
      if (m.has_value()) dispatch_model(loop, std::move(m));
    }
    // Needed even without a message: the drop target under the pointer may have changed.
    if (index < secondaries_.size()) render_secondary(loop, index);
    return;
  }
  const std::optional<std::size_t> before = w.hover;
  w.hover = w.render_cache
                ? hit::hit_test_hover(w.render_cache->mounted.nodes, w.render_cache->layout, fx, fy)
                : std::nullopt;
  MsgBox m;
  if (w.render_cache) {
    const auto& c = *w.render_cache;
    // The handler receives the point relative to its node: a pointer at x = 130 over a node
    // starting at x = 100 is passed as 30, along with the node's width and height.
    if (auto i = hit::hit_test_pointer_move(c.mounted.nodes, c.layout, fx, fy)) {
      const auto& n = c.mounted.nodes[*i];
      if (auto r = c.layout.get(n.layout_node))
        m = n.raro().on_pointer_move(fx - r->x, fy - r->y, r->w, r->h);
    }
  }
  // The message path repaints anyway, so a hover change arriving with it needs no second frame.
  if (m.has_value()) {
    dispatch_and_render_secondary(loop, index, std::move(m));
  } else if (w.hover != before) {
    render_secondary(loop, index);
  }
}

// The hit node gets a single reaction, by fixed priority: fling drag, drag with position, plain
// drag, positioned click, plain click. A press before the first frame, or on no clickable node,
// does nothing.
void Runtime::secondary_left_pressed(pw::ActiveLoop& loop, std::size_t index) {
  SecondaryState& w = secondaries_[index];
  if (!w.render_cache) return;
  const auto& c = *w.render_cache;
  const float px = static_cast<float>(w.pointer_x);
  const float py = static_cast<float>(w.pointer_y);
  const auto i = hit::hit_test_click(c.mounted.nodes, c.layout, px, py);
  if (!i) return;
  const vc::MountedNode& n = c.mounted.nodes[*i];
  const vc::ViewRare& raro = n.raro();
  const auto rect = c.layout.get(n.layout_node);
  // Copies: a message may repaint the window, which replaces the tree these come from.
  const std::optional<std::uint64_t> payload = raro.drag_payload;
  const MsgBox on_click = n.on_click;
  const vc::RectHandler on_click_at = raro.on_click_at;
  const vc::DragHandler draggable = raro.draggable;
  const vc::DragAtHandler draggable_at = raro.draggable_at;
  const vc::DragAtHandler velocity = raro.on_drag_fling;
  // Looks the window up by index again instead of using `w`, because the on_click_at message sent
  // before a drag may have closed windows. The drag is stored before the repaint so that this
  // frame already shows a drop target.
  auto start = [&](decltype(SecondaryDrag::kind) kind) {
    if (index >= secondaries_.size()) return;
    secondaries_[index].drag = SecondaryDrag{payload, std::move(kind)};
    render_secondary(loop, index);
  };

  if (velocity) {
    SecondaryDrag::Velocity v{velocity, {}};
    // Room for one sample beyond kDragSamples, so growing to that size does not reallocate. The
    // press adds no sample; the first is taken on movement.
    v.samples.reserve(kDragSamples + 1);
    start(std::move(v));
  } else if (draggable_at && rect) {
    const float x0 = px - rect->x;
    const float y0 = py - rect->y;
    // With draggable_at, a press also counts as a click: on_click_at fires first, then the drag
    // starts. The fling and plain drag branches send no click.
    if (on_click_at) {
      MsgBox m = on_click_at(x0, y0, rect->w, rect->h);
      if (m.has_value()) dispatch_model(loop, std::move(m));
    }
    start(SecondaryDrag::At{draggable_at, x0, y0});
  } else if (draggable) {
    start(SecondaryDrag::Plain{draggable});
  } else if (on_click_at && rect) {
    MsgBox m = on_click_at(px - rect->x, py - rect->y, rect->w, rect->h);
    dispatch_and_render_secondary(loop, index, std::move(m));
  } else if (on_click.has_value()) {
    dispatch_and_render_secondary(loop, index, on_click);
  }
}

// Ends a drag in two steps: the drop target, if any, gets the payload first, then the drag's own
// handler gets its End phase. A single repaint follows both.
void Runtime::secondary_left_released(pw::ActiveLoop& loop, std::size_t index) {
  SecondaryState& w = secondaries_[index];
  if (!w.drag) return;
  // The drag is moved out before any handler runs: the messages below may close the window that
  // owned it, and the last repaint must no longer find a drag.
  SecondaryDrag drag = std::move(*w.drag);
  w.drag.reset();
  // A drag without a payload cannot be dropped on anything, but its handler still gets End below.
  if (drag.payload && w.render_cache) {
    const auto& c = *w.render_cache;
    const auto t = hit::hit_test_drop(c.mounted.nodes, c.layout, static_cast<float>(w.pointer_x),
                                      static_cast<float>(w.pointer_y));
    if (t) {
      const vc::DropHandler on_drop = c.mounted.nodes[*t].raro().on_drop;
      if (on_drop) {
        MsgBox m = on_drop(*drag.payload);
        if (m.has_value()) dispatch_model(loop, std::move(m));
      }
    }
  }
  MsgBox end = std::visit(
      [&](auto& k) -> MsgBox {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, SecondaryDrag::Plain>) {
          return k.handler(DragPhase::End, 0.f, 0.f);
        } else if constexpr (std::is_same_v<K, SecondaryDrag::At>) {
          return k.handler(DragPhase::End, 0.f, 0.f, k.x0, k.y0);
        } else {
          // The speed computed from the samples takes the places that held zeros during Move.
          const auto [vx, vy] = compute_drag_velocity(k.samples, o_.clock.now());
          return k.handler(DragPhase::End, 0.f, 0.f, vx, vy);
        }
      },
      drag.kind);
  if (end.has_value()) dispatch_model(loop, std::move(end));
  if (index < secondaries_.size()) render_secondary(loop, index);
}

}  // namespace vistral_ui
