#include "korin_app_vistral/screens.hpp"
#include "toolbar/toolbar.hpp"

namespace korin_app_vistral::chrome {

MsgView toolbar_bar(const appmodel::Model&, const vistral_theme::Theme& theme) {
  // The bar without its buttons yet, in the theme's colours.
  const toolbar::ToolbarPalette palette{.bg = theme.bg_panel_alt,
                                        .hover = theme.bg_row_hover,
                                        .active_bg = theme.bg_selected,
                                        .fg = theme.fg_muted,
                                        .fg_active = theme.accent,
                                        .fg_disabled = theme.fg_placeholder,
                                        .separator = theme.border};
  return MsgView(toolbar::toolbar_core({}, 0, palette, std::nullopt));
}

}  // namespace korin_app_vistral::chrome
