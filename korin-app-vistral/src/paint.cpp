#include "korin_app_vistral/paint.hpp"

namespace korin_app_vistral::paint {

void paint_piano_roll(plat::vector::Scene&, vistral_text::TypesetterProsa&,
                      vistral_compositor::PaintRect, const RollSnapshot&) {
  // The rows, notes, lanes and ruler come with the painter itself.
}

}  // namespace korin_app_vistral::paint
