// button: the toolkit's push button. A filled, rounded, shadowed box with a border tinted from its
// fill, a painted sheen (light top, dark bottom) and a thin highlight line under the top edge; the
// compositor swaps in the hover fill while the pointer is over it. A click sends one ready message.
//
//   button::button_view<Msg>("Guardar", palette, Msg::Save)          // 30 px high, full width
//   button::button_styled<Msg>("Archivo", menu_title_style, TextAlign::Start, palette, Msg::Open)
//
// The node building is compiled once (`button_styled_core`); the templates only type it.
#pragma once

#include <string_view>
#include <utility>

#include "vistral_compositor/view.hpp"

namespace button {

using vistral_compositor::Color;
using vistral_compositor::TextAlign;

struct ButtonPalette {
  Color bg;        // fill; base of the border colour and of the shading
  Color bg_hover;  // fill while hovered
  Color fg;        // label
  double radius = 0.0;
};

// What the fill's luminance L decides: the border moved 16 % towards white on a dark fill
// (L < 0.5) or 14 % towards black on a light one, alpha kept; the sheen's top alpha
// min(0.10 + 0.12 (1 − L), 0.22); the highlight line's alpha min(0.22 + 0.2 (1 − L), 0.5).
struct ButtonShading {
  Color border;
  float sheen_top_alpha = 0.f;
  float highlight_alpha = 0.f;
};
ButtonShading button_shading(const Color& bg);

// The default layout: a centred flex row, 100 % wide, 30 px high, 10 px padding left and right.
vistral_compositor::Style button_default_style();

vistral_compositor::ViewCore button_styled_core(std::string_view label,
                                                vistral_compositor::Style style, TextAlign align,
                                                const ButtonPalette& palette,
                                                vistral_compositor::MsgBox on_click);

template <class Msg>
vistral_compositor::View<Msg> button_styled(std::string_view label, vistral_compositor::Style style,
                                            TextAlign align, const ButtonPalette& palette,
                                            Msg on_click) {
  return vistral_compositor::View<Msg>(
      button_styled_core(label, std::move(style), align, palette,
                         vistral_compositor::MsgBox::of(std::move(on_click))));
}

template <class Msg>
vistral_compositor::View<Msg> button_view(std::string_view label, const ButtonPalette& palette,
                                          Msg on_click) {
  return button_styled<Msg>(label, button_default_style(), TextAlign::Center, palette,
                            std::move(on_click));
}

}  // namespace button
