// The WAV import dialog.
#include "korin_app_vistral/wavimport.hpp"

#include "korin_app_vistral/genesis.hpp"

namespace korin_app_vistral::wavimport {

using msg::Msg;

// Builds the import dialog as a modal with a title, a path field, and cancel and import buttons.
// It keeps no state: the path is read from the form at each call, and typing or pressing a button
// is expressed as a Msg. The modal itself is given an input event that ends a drag.
MsgView overlay(const appmodel::WavImportForm& form, const vistral_theme::Theme& theme) {
  return genesis::modal(
      vistral_compositor::views(
          genesis::text_row(26.f, "Importar WAV", 14.f, theme.fg_text),
          genesis::labeled(theme, "Ruta",
                           text_input::text_input_view_full<Msg>(
                               form.path, "/ruta/al/archivo.wav", true,
                               genesis::field_palette(theme), msg::ctor::WavImportInput)),
          genesis::button_row(vistral_compositor::views(
              genesis::pill_button(theme, "Cancelar", Msg::WavImportClose{}, false),
              genesis::pill_button(theme, "Importar", Msg::WavImportSubmit{}, true)))),
      theme, Msg::WavImportInput{.event = {text_input::TextInputEvent::DragEnd{}}});
}

}  // namespace korin_app_vistral::wavimport
