// The overlay's listening panel.
#include <string>
#include <vector>

#include "korin_app_vistral/escucha.hpp"
#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app_vistral::escucha {

namespace {

namespace lay = plat::layout;
namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;

}  // namespace

// A fixed height with no shrinking keeps the hint readable when the dialog's column runs short of
// space.
MsgView hint(const vistral_theme::Theme& theme, std::string_view text) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(16.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .flex_direction(lay::FlexDirection::Row)
      .child(genesis::text_grow(text, 10.f, theme.fg_muted));
}

// Builds the panel from the form without changing it; each control posts a message instead. Rows
// are pushed from top to bottom, and the mode decides which ones stand in the middle.
MsgView overlay(const appmodel::EscuchaForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const vistral_theme::Theme& theme) {
  genesis::MsgViews rows;
  rows.push_back(genesis::text_row(26.f, "Escuchar — dos escuchas IA", 14.f, theme.fg_text));
  rows.push_back(genesis::text_row(18.f, "Fuente: " + form.hint, 11.f, theme.accent));
  // The position of a segment is its mode number: the second one is the mode 1 tested below, so
  // the labels cannot be swapped on their own.
  rows.push_back(genesis::labeled(theme, "Escucha",
                                  genesis::segmented(theme, {t(ids::follow_thread), "Descifrar"},
                                                     form.mode, msg::ctor::EscuchaSetMode)));
  // Any mode other than 1 shows the bar count and the seed. In mode 1 these rows are left out,
  // though the form still holds their values.
  if (form.mode == 1) {
    rows.push_back(hint(theme, t(ids::deduce_chords)));
    rows.push_back(hint(theme, t(ids::deduce_chords_2)));
  } else {
    // The stepper posts a change of one step, not the new count, so no limit on the bars is
    // applied here.
    rows.push_back(genesis::dialog_row(vistral_compositor::views(
        genesis::label_cell(theme, "Compases"),
        genesis::stepper(theme, std::to_string(form.bars), Msg::EscuchaBars{.delta = -1},
                         Msg::EscuchaBars{.delta = 1}))));
    // The seed is shown as plain text; the button posts a message without a value, so the new seed
    // is chosen by whoever handles it.
    rows.push_back(genesis::dialog_row(vistral_compositor::views(
        genesis::label_cell(theme, "Semilla"),
        genesis::text_grow(std::to_string(form.seed), 12.f, theme.fg_muted),
        genesis::pill_button(theme, t(ids::another_variant), Msg::EscuchaReseed{}, false))));
    rows.push_back(hint(theme, t(ids::add_ia_tracks)));
  }
  // Appends to the rows in place, so the call must stay between the mode's rows and the buttons.
  genesis::llm_rows(rows, theme, form.use_llm, Msg::EscuchaToggleLlm{}, backend, model);
  rows.push_back(genesis::button_row(
      vistral_compositor::views(genesis::pill_button(theme, "Cancelar", Msg::EscuchaClose{}, false),
                                genesis::pill_button(theme, "Escuchar", Msg::EscuchaRun{}, true))));
  // The backdrop has its own message, apart from the EscuchaClose of the cancel button, so the
  // handler can tell the two apart.
  return genesis::modal(std::move(rows), theme, Msg::EscuchaBackdrop{});
}

}  // namespace korin_app_vistral::escucha
