#include "vistral_icons/icon_view.hpp"

namespace vistral_icons {

vistral_compositor::ViewCore icon_view_core(Icon icon, const Color& color, float stroke_width) {
  namespace lay = plat::layout;
  vistral_compositor::ViewCore core;
  lay::Style& style = core.estilo();
  style.position = lay::Position::Absolute;
  style.inset.left = lay::LengthOrAuto::length(0.f);
  style.inset.top = lay::LengthOrAuto::length(0.f);
  style.size = {lay::LengthOrAuto::percent(1.f), lay::LengthOrAuto::percent(1.f)};
  core.paint_with = vistral_compositor::Painter(
      [icon, color, stroke_width](plat::vector::Scene& scene, vistral_text::TypesetterProsa&,
                                  vistral_compositor::PaintRect rect) {
        paint_icon(scene, rect, icon, color, stroke_width);
      });
  return core;
}

}  // namespace vistral_icons
