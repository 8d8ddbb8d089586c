/*
 * Turns pointer, touch, wheel and gesture input into messages for the application. A pointer move
 * stores the position first, then drops gestures that strayed, and then either advances a drag or
 * updates the hover, before the node under the pointer gets its move handler. Wheel and gesture
 * input use that stored position or the trees of the cached render. Dispatching a message retires
 * that cache and may even end the state, so the code takes what it needs from the trees beforehand
 * and reads the state again afterwards.
 */
#include "vistral_ui/puntero.hpp"

#include <cmath>

#include "vistral_compositor/render/hit.hpp"
#include "vistral_ui/hit_cache.hpp"

namespace vistral_ui::puntero {

namespace {

namespace pw = plat::window;
namespace hit = vistral_compositor::render::hit;
using vistral_compositor::GesturePhase;

// A click survives a tremble of up to 6 px; a long press allows a little more.
constexpr double kTolClick = 6.0;
constexpr double kTolLongPress = 8.0;
// Touchpad pixels that make one wheel step: 40 pixels are 2 steps.
constexpr double kPixelesPorPaso = 20.0;
constexpr float kGradoEnRadianes = 0.017453292f;

// Strictly greater, so a pointer exactly at the tolerance has not strayed: 6.0 px keeps a click
// and 6.1 px loses it.
bool se_alejo(double x, double y, double desde_x, double desde_y, double tolerancia) {
  return std::hypot(x - desde_x, y - desde_y) > tolerancia;
}

// Pending gestures die when the pointer travels too far from their press.
void cancelar_gestos(InputState& in) {
  const double x = in.pointer_x;
  const double y = in.pointer_y;
  if (in.pending_long_press &&
      se_alejo(x, y, in.pending_long_press->x, in.pending_long_press->y, kTolLongPress))
    in.pending_long_press.reset();
  if (in.pending_click && se_alejo(x, y, in.pending_click->x, in.pending_click->y, kTolClick))
    in.pending_click.reset();
  if (in.pending_right_click &&
      se_alejo(x, y, in.pending_right_click->x, in.pending_right_click->y, kTolClick))
    in.pending_right_click.reset();
}

// The hovered node of the active tree; a change sends leave then enter and sets the icon. The
// index of the previous hover may belong to an older tree, so it is checked against this one.
void hover(Runtime& rt, pw::ActiveLoop& loop) {
  RuntimeState& s = *rt.state();
  if (!s.render_cache) return;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const ArbolHit t = arbol_activo(*s.render_cache, x, y);
  const std::optional<std::size_t> nuevo = hit::hit_test_hover(t.nodes, *t.layout, x, y);
  // While the pointer stays on the same node, nothing is sent or redrawn and the icon is left as
  // it is.
  if (nuevo == s.input.hovered) return;
  // Both messages are taken from the tree before invalidar_render moves the cache away, and are
  // sent only at the end.
  MsgBox sale;
  if (s.input.hovered && *s.input.hovered < t.nodes.size())
    sale = t.nodes[*s.input.hovered].raro().on_pointer_leave;
  MsgBox entra;
  if (nuevo) entra = t.nodes[*nuevo].raro().on_pointer_enter;
  const pw::CursorIcon icono = icono_de(hit::hit_test_cursor(t.nodes, *t.layout, x, y));
  loop.set_cursor(s.window->id(), icono);
  s.input.cursor = icono;
  // Recorded before the messages go out, so the application's update already meets the new hover.
  // The second dispatch needs no check here, as dispatch_model itself returns when the state is
  // gone.
  s.input.hovered = nuevo;
  s.invalidar_render();
  loop.request_redraw(s.window->id());
  if (sale) rt.dispatch_model(loop, std::move(sale));
  if (entra) rt.dispatch_model(loop, std::move(entra));
}

// The topmost pointer-move handler of the active tree, with the pointer relative to its node.
void mover_sobre_nodo(Runtime& rt, pw::ActiveLoop& loop) {
  RuntimeState& s = *rt.state();
  if (!s.render_cache) return;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const ArbolHit t = arbol_activo(*s.render_cache, x, y);
  const auto i = hit::hit_test_pointer_move(t.nodes, *t.layout, x, y);
  if (!i) return;
  const auto r = t.layout->get(t.nodes[*i].layout_node);
  // A node without a rectangle in the layout has no origin to measure from, so its handler is not
  // called.
  if (!r) return;
  // The handler is held while it runs: applying its message takes the cache away.
  const vistral_compositor::RectHandler fn = t.nodes[*i].raro().on_pointer_move;
  // The handler gets the offset from the node's corner and the node's size: a pointer at x 110
  // over a node at x 100 gives 10. An empty result sends nothing.
  if (MsgBox m = fn(x - r->x, y - r->y, r->w, r->h)) rt.dispatch_model(loop, std::move(m));
}

}  // namespace

// Lets one finger act as the left button. The first touch claims activa and other fingers are
// ignored until it ends. The move comes before the press or release, so the button event acts at
// the finger's own position.
std::vector<pw::WindowEvent> emular_toque(std::optional<std::uint64_t>& activa,
                                          const pw::Touch& t) {
  const pw::PointerMoved movido{t.x, t.y};
  if (t.phase == pw::TouchPhase::Started) {
    if (activa && *activa != t.id) return {};
    activa = t.id;
    return {movido, pw::MouseInput{pw::ElementState::Pressed, pw::MouseButton::Left}};
  }
  if (!activa || *activa != t.id) return {};
  if (t.phase == pw::TouchPhase::Moved) return {movido};
  // Any phase other than Started and Moved ends the touch, so a cancelled one also releases the
  // button and frees activa for the next finger.
  activa.reset();
  return {movido, pw::MouseInput{pw::ElementState::Released, pw::MouseButton::Left}};
}

pw::CursorIcon icono_de(std::uint8_t cursor) {
  // Checked before the cast, so a number beyond the known icons becomes the default one instead of
  // an invalid enumerator.
  if (cursor >= pw::kCursorIconCount) return pw::CursorIcon::Default;
  return static_cast<pw::CursorIcon>(cursor);
}

// The old position is kept because a drag step works from the movement between the two points.
void puntero_movido(Runtime& rt, pw::ActiveLoop& loop, double x, double y) {
  RuntimeState& s = *rt.state();
  const double antes_x = s.input.pointer_x;
  const double antes_y = s.input.pointer_y;
  s.input.pointer_x = x;
  s.input.pointer_y = y;
  if (s.input.selection && s.input.selection->dragging && s.render_cache) {
    rt.selection_drag_step(loop);
    // The selection step may have ended the state. From here on it is fetched again through rt,
    // since the reference s could dangle.
    if (!rt.state()) return;
    rt.state()->invalidar_render();
    loop.request_redraw(rt.state()->window->id());
  }
  cancelar_gestos(rt.state()->input);
  if (rt.state()->input.drag)
    rt.drag_step(loop, antes_x, antes_y);
  else
    hover(rt, loop);
  if (rt.state()) mover_sobre_nodo(rt, loop);
}

// Brings both kinds of wheel input to steps, with y negated, and a natural policy then flips both
// axes. A pixel delta of y -40 becomes 2 steps down the list of calls, or -2 with touchpad_natural
// set.
std::pair<float, float> pasos_de_rueda(const pw::ScrollDelta& delta,
                                       vistral_entrada::PoliticaRueda politica) {
  float dx = 0.f;
  float dy = 0.f;
  bool natural = false;
  if (const auto* l = std::get_if<pw::LineDelta>(&delta)) {
    dx = l->x;
    dy = -l->y;
    natural = politica.mouse_natural;
  } else {
    const auto& p = std::get<pw::PixelDelta>(delta);
    dx = static_cast<float>(p.x / kPixelesPorPaso);
    dy = static_cast<float>(-p.y / kPixelesPorPaso);
    natural = politica.touchpad_natural;
  }
  if (natural) return {-dx, -dy};
  return {dx, dy};
}

void rueda(Runtime& rt, pw::ActiveLoop& loop, const pw::ScrollDelta& delta) {
  const auto [dx, dy] = pasos_de_rueda(delta, vistral_entrada::politica_rueda());
  RuntimeState& s = *rt.state();
  if (s.render_cache) {
    rt.process_wheel(loop, dx, dy);
    return;
  }
  // The view is being rebuilt: the steps wait for the next frame's trees, summed.
  WheelDelta& suma = s.wheel_pending ? *s.wheel_pending : s.wheel_pending.emplace();
  suma.dx += dx;
  suma.dy += dy;
  loop.request_redraw(s.window->id());
}

// Start and end carry the neutral factor 1, and a change carries one plus the delta, so 0.1 gives
// 1.1. A delta that is not finite also counts as no change.
ValorGesto valor_de_pellizco(double delta, pw::TouchPhase fase) {
  if (fase == pw::TouchPhase::Started) return {GesturePhase::Began, 1.f};
  if (fase != pw::TouchPhase::Moved) return {GesturePhase::Ended, 1.f};
  if (!std::isfinite(delta)) return {GesturePhase::Changed, 1.f};
  return {GesturePhase::Changed, static_cast<float>(1.0 + delta)};
}

// The same scheme with 0 as the neutral value and the angle in radians: 90 degrees become about
// 1.571.
ValorGesto valor_de_rotacion(float grados, pw::TouchPhase fase) {
  if (fase == pw::TouchPhase::Started) return {GesturePhase::Began, 0.f};
  if (fase != pw::TouchPhase::Moved) return {GesturePhase::Ended, 0.f};
  if (!std::isfinite(grados)) return {GesturePhase::Changed, 0.f};
  return {GesturePhase::Changed, grados * kGradoEnRadianes};
}

// The hit carries the handler and the local position, so nothing is read from the cache after the
// dispatch. Without a cached render the gesture is dropped, unlike wheel steps, which wait.
void gesto(Runtime& rt, pw::ActiveLoop& loop, bool rotacion, ValorGesto v) {
  RuntimeState& s = *rt.state();
  if (!s.render_cache) return;
  const float x = static_cast<float>(s.input.pointer_x);
  const float y = static_cast<float>(s.input.pointer_y);
  const auto h = rotacion ? rotate_hit_from_cache(*s.render_cache, x, y)
                          : scale_hit_from_cache(*s.render_cache, x, y);
  if (!h) return;
  if (MsgBox m = h->fn(v.fase, v.valor, h->x, h->y)) rt.dispatch_model(loop, std::move(m));
}

}  // namespace vistral_ui::puntero
