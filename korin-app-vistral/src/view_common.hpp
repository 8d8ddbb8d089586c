// Pieces of view that more than one screen builds.
#pragma once

#include "button/button.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"
#include "panel/panel.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::screens {

// `card` at (left, top) over a backdrop that fills the layer and sends `on_backdrop` when clicked:
// the frame both sidebars' layout-options popups sit in.
MsgView popup_over_backdrop(MsgView card, float top, float left, msg::Msg on_backdrop);

// A small button's colours: the accent while `active`, the theme's plain button otherwise.
button::ButtonPalette toggle_palette(bool active, const vistral_theme::Theme& theme);

// The look of the cards the home screen and the dialogs stand on.
panel::PanelStyle card_panel(const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::screens
