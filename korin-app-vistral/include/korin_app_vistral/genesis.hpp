// The dialog kit: the builders every dialog, the start wizard, the chord screen, the listening
// panel and the section-name form are made of. Each is a pure function of its arguments that
// returns one view; interaction happens only through the messages handed in, which the views emit
// when clicked. The shared look: 30 px rows with 6 px gaps, 84 px labels in 12 px muted text,
// 28 px pill buttons, 26 px chips that share a row's width, and a 480 px card over a dimmed
// backdrop.
//
//   MsgView bars = genesis::stepper(theme, "8", Msg::EstiloBars{-1}, Msg::EstiloBars{1});
//   MsgView styles = genesis::dialog_row(views(
//       genesis::chip(theme, "Pop", true, Msg::EstiloSetStyle{0}),
//       genesis::chip(theme, "Rock", false, Msg::EstiloSetStyle{1})));
//   MsgView form = genesis::modal(
//       views(genesis::labeled(theme, "Compases", std::move(bars)), std::move(styles)), theme,
//       Msg::EstiloBackdrop{});
#pragma once

#include <string_view>

#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::genesis {

using MsgViews = vistral_compositor::Views<msg::Msg>;
using vistral_theme::Theme;

// A row 100 % wide and 30 high, 6 px between the children, centred vertically; no fill.
MsgView dialog_row(MsgViews children);

// The 84 px label column: 12 px `fg_muted` text, left-aligned, wrapping inside the column.
MsgView label_cell(const Theme& theme, std::string_view label);

// A 28 px high button as wide as its label plus 12 px each side, radius 5: `accent` with
// `bg_app` text when primary, else `bg_panel` with `fg_text`; hover `bg_row_hover`.
MsgView pill_button(const Theme& theme, std::string_view label, const msg::Msg& message,
                    bool primary);

// A 26 px toggle that takes an equal share of its row's free width: `accent` with `bg_app` text
// when active, else `bg_panel` with `fg_muted`; 11 px text, radius 5.
MsgView chip(const Theme& theme, std::string_view label, bool active, const msg::Msg& message);

// A 24 × 24 button, radius 4, `bg_panel` with 13 px `fg_text`.
MsgView mini(const Theme& theme, std::string_view label, const msg::Msg& message);

// The backdrop over the whole layer (`bg_app`'s colour at alpha 0.6, emitting `backdrop` on every
// click that hits no control, the card's own padding and texts included) with the card centred
// on it: 480 wide, as high as its rows, a column with 16/14 px padding and 8 px between rows,
// radius 12, clipped, drawn by the panel painter.
MsgView modal(MsgViews children, const Theme& theme, const msg::Msg& backdrop);

// A row of `label_cell` and a cell holding `control`, centred vertically, that takes the rest of
// the row.
MsgView labeled(const Theme& theme, std::string_view label, MsgView control);

// A 96 × 26 row: a "−" (U+2212) mini, the value text in the width left (44 px), a "+" mini.
// The value is shown as given; the messages decide the step.
MsgView stepper(const Theme& theme, std::string_view value, const msg::Msg& minus,
                const msg::Msg& plus);

// Left-aligned text that fills its row's free width and wraps there, without a line limit.
MsgView text_grow(std::string_view text, float size, vistral_theme::Color color);

}  // namespace korin_app_vistral::genesis
