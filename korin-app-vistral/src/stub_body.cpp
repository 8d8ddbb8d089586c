#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::screens {

namespace lay = plat::layout;

MsgView node() {
  return MsgView().flex_direction(lay::FlexDirection::Row).flex_shrink(0.f);
}

MsgView stub_body(const vistral_theme::Theme& theme) {
  // Sized as the piano-roll's content row: the column's height left over, from a zero basis.
  return MsgView()
      .size({lay::pct(100.f), lay::pct(0.f)})
      .min_size({lay::px(0.f), lay::px(0.f)})
      .flex_grow(1.f)
      .fill(theme.bg_panel);
}

}  // namespace korin_app_vistral::screens
