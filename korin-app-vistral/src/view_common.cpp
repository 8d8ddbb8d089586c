/*
 * Builds view pieces purely from the arguments and the theme, with no state kept between calls.
 */
#include "view_common.hpp"

#include <utility>

namespace korin_app_vistral::screens {

namespace lay = plat::layout;
namespace vc = vistral_compositor;

MsgView popup_over_backdrop(MsgView card, float top, float left, msg::Msg on_backdrop) {
  // Only top and left are pinned, so the holder takes its size from the card instead of stretching
  // over the layer.
  MsgView holder = MsgView()
                       .position(lay::Position::Absolute)
                       .inset({.top = lay::px(top), .left = lay::px(left)})
                       .flex_shrink(1.f)
                       .child(std::move(card));
  const lay::LengthOrAuto edge = lay::px(0.f);
  MsgView backdrop = MsgView()
                         .position(lay::Position::Absolute)
                         .inset({.top = edge, .right = edge, .bottom = edge, .left = edge})
                         .size({lay::pct(100.f), lay::pct(100.f)})
                         .flex_shrink(1.f)
                         .on_click(std::move(on_backdrop));
  // The backdrop goes in before the holder so that the card lies over it; swapped, the full-size
  // backdrop would cover the card.
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_shrink(1.f)
      .children(vc::views(std::move(backdrop), std::move(holder)));
}

// While active, the hover colour equals the resting one, so the button does not react to the
// pointer, and the text takes the app background to stand out on the accent.
button::ButtonPalette toggle_palette(bool active, const vistral_theme::Theme& theme) {
  return active ? button::ButtonPalette{.bg = theme.accent,
                                        .bg_hover = theme.accent,
                                        .fg = theme.bg_app,
                                        .radius = 5.0}
                : button::ButtonPalette{.bg = theme.bg_button,
                                        .bg_hover = theme.bg_button_hover,
                                        .fg = theme.fg_text,
                                        .radius = 5.0};
}

panel::PanelStyle card_panel(const vistral_theme::Theme& theme) {
  return {.bg = theme.bg_panel,
          .line = theme.accent,
          .radius = 12.0,
          .line_strength = 0.35f,
          .spread = 0.05f};
}

}  // namespace korin_app_vistral::screens
