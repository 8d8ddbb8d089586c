#include "vistral_icons/icon_view.hpp"

namespace vistral_icons {

vistral_compositor::ViewCore icon_view_core(Icon icon, const Color& color, float stroke_width) {
  namespace lay = plat::layout;
  vistral_compositor::ViewCore core;
  core.style.position = lay::Position::Absolute;
  core.style.inset.left = lay::Dimension::length(0.f);
  core.style.inset.top = lay::Dimension::length(0.f);
  core.style.size = {lay::Dimension::percent(1.f), lay::Dimension::percent(1.f)};
  core.paint_with = vistral_compositor::Painter(
      [icon, color, stroke_width](plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                                  vistral_compositor::PaintRect rect) {
        paint_icon(scene, rect, icon, color, stroke_width);
      });
  return core;
}

}  // namespace vistral_icons
