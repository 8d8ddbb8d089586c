// Selecting plain text with the mouse: a left press starts a selection, pointer motion with the
// button down extends it, the release ends the dragging. Every change publishes the text.
#include <optional>
#include <utility>

#include "vistral_ui/hit_cache.hpp"
#include "vistral_ui/ranura_seleccion.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/seleccion.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;
namespace vc = vistral_compositor;

// The point relative to the text as painting places it: the node's origin and the painter's
// vertical centring taken off, so the caret lands on the glyph the user sees.
struct PuntoEnTexto {
  SelectableLayout layout;
  float x = 0.f;
  float y = 0.f;
};
PuntoEnTexto punto_en_texto(vistral_text::TypesetterProsa& typesetter, const vc::TextSpec& text,
                            const Rect& rect, double px, double py) {
  SelectableLayout l = build_selectable_layout(typesetter, text, rect.w, rect.h);
  const float x = static_cast<float>(px - double{rect.x});
  const float y = static_cast<float>(py - double{rect.y} - double{l.dy});
  return {std::move(l), x, y};
}

}  // namespace

void Runtime::press_selection(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  std::optional<SelectableHit> t;
  if (s.render_cache)
    t = selectable_hit_from_cache(*s.render_cache, static_cast<float>(s.input.pointer_x),
                                  static_cast<float>(s.input.pointer_y));
  if (t) {
    const PuntoEnTexto p =
        punto_en_texto(s.typesetter, *t->text, t->rect, s.input.pointer_x, s.input.pointer_y);
    const auto cursor = plat::text::Cursor::from_point(p.layout.layout.paragraph, p.x, p.y);
    s.input.selection =
        TextSelection{plat::text::Selection::collapsed(cursor), t->key, /*dragging=*/true};
  } else if (s.input.selection) {
    s.input.selection.reset();
  } else {
    return;
  }
  publicar_seleccion(std::nullopt);
  s.invalidar_render();
  loop.request_redraw(s.window->id());
}

void Runtime::selection_drag_step(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  if (!s.input.selection || !s.input.selection->dragging || !s.render_cache) return;
  TextSelection& sel = *s.input.selection;
  const auto t = selectable_by_key(*s.render_cache, sel.key);
  if (!t) {
    // Its node left the view: nothing is selected any more.
    publicar_seleccion(std::nullopt);
    return;
  }
  const PuntoEnTexto p =
      punto_en_texto(s.typesetter, *t->text, t->rect, s.input.pointer_x, s.input.pointer_y);
  sel.range = sel.range.extend_to_point(p.layout.layout.paragraph, p.x, p.y);
  publicar_seleccion(texto_de_seleccion(*s.render_cache, sel));
  s.invalidar_render();
  loop.request_redraw(s.window->id());
}

void Runtime::end_selection(pw::ActiveLoop&) {
  if (!state_ || !state_->input.selection) return;
  RuntimeState& s = *state_;
  s.input.selection->dragging = false;
  publicar_seleccion(s.render_cache ? texto_de_seleccion(*s.render_cache, *s.input.selection)
                                    : std::nullopt);
}

}  // namespace vistral_ui
