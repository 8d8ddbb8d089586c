// Selecting plain text with the mouse: a left press starts a selection, pointer motion with the
// button down extends it, the release ends the dragging. Every change publishes the text.
#include <optional>
#include <utility>

#include "vistral_compositor/render/hit.hpp"
#include "vistral_ui/ranura_seleccion.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/runtime.hpp"
#include "vistral_ui/seleccion.hpp"

namespace vistral_ui {

namespace {

namespace pw = plat::window;
namespace vc = vistral_compositor;

// A node whose text can be selected: plain text (no spans, no runs) with a selection key and a
// rectangle.
struct TextoSeleccionable {
  const vc::TextSpec* text = nullptr;
  std::uint64_t key = 0;
  vistral_layout::Rect rect;
};

std::optional<TextoSeleccionable> seleccionable(const vc::MountedNode& n,
                                                const ComputedLayout& layout) {
  const auto key = n.raro().selectable;
  if (!key || !n.text) return std::nullopt;
  if ((n.text->spans && !n.text->spans->empty()) || n.text->runs) return std::nullopt;
  const auto r = layout.get(n.layout_node);
  if (!r) return std::nullopt;
  return TextoSeleccionable{n.text.get(), *key, *r};
}

// The topmost selectable node under the point, in the tree pointer lookups read.
std::optional<TextoSeleccionable> seleccionable_bajo(const RenderCache& c, float x, float y) {
  const Mounted& m = c.overlay ? c.overlay->mounted : c.mounted;
  const ComputedLayout& l = c.overlay ? c.overlay->layout : c.layout;
  const auto i = vc::render::hit::hit_test_selectable(m.nodes, l, x, y);
  if (!i) return std::nullopt;
  return seleccionable(m.nodes[*i], l);
}

// The first node carrying `key` in one tree, if it is selectable.
std::optional<TextoSeleccionable> por_clave_en(const Mounted& m, const ComputedLayout& l,
                                               std::uint64_t key) {
  for (const vc::MountedNode& n : m.nodes)
    if (n.raro().selectable == key) return seleccionable(n, l);
  return std::nullopt;
}

// The node holding the selection: the overlay's first node with the key, else the main tree's.
std::optional<TextoSeleccionable> seleccionable_por_clave(const RenderCache& c, std::uint64_t key) {
  if (c.overlay)
    if (auto t = por_clave_en(c.overlay->mounted, c.overlay->layout, key)) return t;
  return por_clave_en(c.mounted, c.layout, key);
}

// The point relative to the text as painting places it: the node's origin and the painter's
// vertical centring taken off, so the caret lands on the glyph the user sees.
struct PuntoEnTexto {
  SelectableLayout layout;
  float x = 0.f;
  float y = 0.f;
};
PuntoEnTexto punto_en_texto(vistral_text::TypesetterProsa& typesetter, const TextoSeleccionable& t,
                            double px, double py) {
  SelectableLayout l = build_selectable_layout(typesetter, *t.text, t.rect.w, t.rect.h);
  const float x = static_cast<float>(px - double{t.rect.x});
  const float y = static_cast<float>(py - double{t.rect.y} - double{l.dy});
  return {std::move(l), x, y};
}

}  // namespace

void Runtime::press_selection(pw::ActiveLoop& loop) {
  if (!state_) return;
  RuntimeState& s = *state_;
  std::optional<TextoSeleccionable> t;
  if (s.render_cache)
    t = seleccionable_bajo(*s.render_cache, static_cast<float>(s.input.pointer_x),
                           static_cast<float>(s.input.pointer_y));
  if (t) {
    const PuntoEnTexto p = punto_en_texto(s.typesetter, *t, s.input.pointer_x, s.input.pointer_y);
    const auto cursor = plat::text::Cursor::from_point(p.layout.layout.paragraph, p.x, p.y);
    s.input.selection =
        TextSelection{plat::text::Selection::collapsed(cursor), t->key, /*arrastrando=*/true};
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
  if (!s.input.selection || !s.input.selection->arrastrando || !s.render_cache) return;
  TextSelection& sel = *s.input.selection;
  const auto t = seleccionable_por_clave(*s.render_cache, sel.key);
  if (!t) {
    // Its node left the view: nothing is selected any more.
    publicar_seleccion(std::nullopt);
    return;
  }
  const PuntoEnTexto p = punto_en_texto(s.typesetter, *t, s.input.pointer_x, s.input.pointer_y);
  sel.seleccion = sel.seleccion.extend_to_point(p.layout.layout.paragraph, p.x, p.y);
  publicar_seleccion(texto_de_seleccion(*s.render_cache, sel));
  s.invalidar_render();
  loop.request_redraw(s.window->id());
}

void Runtime::end_selection(pw::ActiveLoop&) {
  if (!state_ || !state_->input.selection) return;
  RuntimeState& s = *state_;
  s.input.selection->arrastrando = false;
  publicar_seleccion(s.render_cache ? texto_de_seleccion(*s.render_cache, *s.input.selection)
                                    : std::nullopt);
}

}  // namespace vistral_ui
