// The instrument dialog.
#include "korin_app_vistral/instr.hpp"

#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"

namespace korin_app_vistral::instr {

namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;

// Only describes the dialog for the form as it stands: typing, toggling, reseeding and the buttons
// each leave as a message, and nothing in the form is changed here.
MsgView overlay(const appmodel::InstrForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const vistral_theme::Theme& theme) {
  // Rows are pushed in the order they should appear, so moving a push_back moves the row.
  genesis::MsgViews rows;
  rows.push_back(genesis::text_row(26.f, t(ids::ia_instrument), 14.f, theme.fg_text));
  rows.push_back(genesis::labeled(theme, "Sonido",
                                  text_input::text_input_view_full<Msg>(
                                      form.prompt, t(ids::ia_instrument_ph), true,
                                      genesis::field_palette(theme), msg::ctor::InstrProseInput)));
  genesis::llm_rows(rows, theme, form.use_llm, Msg::InstrToggleLlm{}, backend, model);
  // The seed comes after the language-model rows here.
  rows.push_back(genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, "Semilla"),
      genesis::text_grow(std::to_string(form.seed), 12.f, theme.fg_muted),
      genesis::pill_button(theme, t(ids::another_variant), Msg::InstrReseed{}, false))));
  rows.push_back(genesis::button_row(
      vistral_compositor::views(genesis::pill_button(theme, "Cancelar", Msg::InstrClose{}, false),
                                genesis::pill_button(theme, "Generar", Msg::InstrSubmit{}, true))));
  // The message handed to the modal ends a drag in the prose field; it does not close the dialog.
  // InstrClose comes from Cancelar here and from Escape in the dialog table of keys.cpp.
  return genesis::modal(std::move(rows), theme,
                        Msg::InstrProseInput{.event = {text_input::TextInputEvent::DragEnd{}}});
}

}  // namespace korin_app_vistral::instr
