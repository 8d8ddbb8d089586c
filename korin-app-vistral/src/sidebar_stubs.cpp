// The right sidebar beside the piano roll, until the right dock is built: its 46 px rail, empty,
// and no layout-option popup.
#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral {

namespace {

namespace lay = plat::layout;

constexpr float kRailWidth = 46.f;

MsgView empty_rail(const vistral_theme::Theme& theme) {
  return MsgView()
      .size({lay::px(kRailWidth), lay::pct(100.f)})
      .flex_shrink(0.f)
      .fill(theme.bg_panel);
}

}  // namespace

namespace chrome {

MsgView right_sidebar(const appmodel::Model&, const vistral_theme::Theme& theme) {
  return empty_rail(theme);
}

std::optional<MsgView> right_multiselect_overlay(const appmodel::Model&,
                                                 const vistral_theme::Theme&, float, float) {
  return std::nullopt;
}

}  // namespace chrome

}  // namespace korin_app_vistral
