// Pieces of view that more than one screen builds.
#pragma once

#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::screens {

// `card` at (left, top) over a backdrop that fills the layer and sends `on_backdrop` when clicked:
// the frame both sidebars' layout-options popups sit in.
MsgView popup_over_backdrop(MsgView card, float top, float left, msg::Msg on_backdrop);

}  // namespace korin_app_vistral::screens
