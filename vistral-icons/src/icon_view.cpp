/*
 * Wraps paint_icon in an absolutely placed view that fills its parent; the callback holds copies
 * of icon, colour and width, so it can run after this function returns.
 */
#include "vistral_icons/icon_view.hpp"

namespace vistral_icons {

vistral_compositor::ViewCore icon_view_core(Icon icon, const Color& color, float stroke_width) {
  using namespace vistral_compositor;
  return ViewCore()
      .position(plat::layout::Position::Absolute)
      .inset({.top = px(0.f), .left = px(0.f)})
      .size({pct(100.f), pct(100.f)})
      .paint_with([icon, color, stroke_width](plat::vector::Scene& scene,
                                              vistral_text::TypesetterProsa&, PaintRect rect) {
        paint_icon(scene, rect, icon, color, stroke_width);
      });
}

}  // namespace vistral_icons
