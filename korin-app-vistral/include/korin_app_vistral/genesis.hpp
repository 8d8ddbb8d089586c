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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"
#include "text_input/view.hpp"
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

// A full-width row `height` high, never squeezed, holding `text_grow` of the text: a dialog's
// title, summary or consequence line.
MsgView text_row(float height, std::string_view text, float size, vistral_theme::Color color);

// A dialog's closing row: 30 high, 6 px below the rows, its buttons 8 px apart at the right.
MsgView button_row(MsgViews buttons);

// Appends the language-model rows of a dialog to `rows`: "IA" with the switch chip ("IA real (LLM)
// · on" active, else "· off"), and while it is on "Backend" naming `backend` and, for the back ends
// with a model list (0–4), "Modelo" with `model` or "default"; those two chips are never active.
void llm_rows(MsgViews& rows, const Theme& theme, bool use_llm, const msg::Msg& toggle,
              std::uint8_t backend, const std::optional<std::string>& model);

// A segmented control over `options` with `selected` filled, picking option i yielding
// `on_select`(i); the dialogs' palette: `bg_button` track, `bg_panel` selected segment with
// `fg_text`, `fg_muted` for the others, `bg_row_hover`.
MsgView segmented(const Theme& theme, const std::vector<std::string>& options, std::size_t selected,
                  msg::Msg (*on_select)(std::size_t));

// The colours of every dialog's text field, from the theme (input backgrounds and borders,
// `fg_text` text and caret, `fg_placeholder`, `bg_selected`); sizes and flags as the default's.
text_input::TextInputPalette field_palette(const Theme& theme);

// The generation dialog for `form`: title, the idea field, the settings it derives (summary,
// scale, style, mood, root, bars and tempo, parts), seed, the language-model rows for `backend`
// and `model`, Cancelar / Generar. Its backdrop only ends a text drag in the field.
MsgView overlay(const appmodel::GenesisForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const Theme& theme);

}  // namespace korin_app_vistral::genesis
