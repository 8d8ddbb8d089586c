/*
 * Two helpers that turn application views and text into something that can be laid out: one
 * resolves the layout builders of the view for a given size, the other lays out selectable text
 * with the same function painting uses, so that selection lines up with the glyphs on screen.
 */
#include <algorithm>
#include <cmath>

#include "vistral_compositor/layout_builder.hpp"
#include "vistral_compositor/render/pintado.hpp"
#include "vistral_ui/redraw.hpp"
#include "vistral_ui/vigia.hpp"

namespace vistral_ui {

ViewCore resolve_layout_builders(const AppOps& app, const Estado& model, float width, float height,
                                 vistral_text::TypesetterProsa& typesetter,
                                 const plat::sys::MonotonicClock& clock) {
  return vistral_compositor::layout_builder::resolve(
      [&] { return vigia::aplicar_view(app, model, clock); }, {.width = width, .height = height},
      typesetter);
}

SelectableLayout build_selectable_layout(vistral_text::TypesetterProsa& typesetter,
                                         const vistral_compositor::TextSpec& t, float width,
                                         float height) {
  SelectableLayout out{vistral_compositor::render::pintado::painted_layout(typesetter, t, width),
                       0.f};
  // Centred text is painted halfway down a taller node (computed in doubles, as painting does).
  if (t.align == vistral_compositor::TextAlign::Center)
    out.dy = static_cast<float>(std::fmax(0.0, (double{height} - double{out.layout.height()}) / 2));
  return out;
}

}  // namespace vistral_ui
