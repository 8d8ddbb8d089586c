// The overlay's section-name dialog.
#include <string>

#include "korin_app_vistral/genesis.hpp"
#include "korin_app_vistral/overlay.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "text_input/view.hpp"

namespace korin_app_vistral::overlay {

namespace {

namespace lay = plat::layout;
namespace ids = loqen_localize::korin_ids;
using msg::Msg;

}  // namespace

// Builds the dialog from the form's current state and changes nothing itself: the field and the
// buttons only carry messages, so an edit shows once the update has altered the form and the view
// is built again.
MsgView section_form(const secedit::SectionEditForm& form, const vistral_theme::Theme& theme) {
  // Sections are indexed from 0 but shown from 1, so form.section 0 gives the title the number
  // "1".
  const std::string n = std::to_string(form.section + 1);
  MsgView title = genesis::text_row(26.f, loqen_localize::t_args(ids::section_n, {{"n", n}}), 14.f,
                                    theme.fg_text);

  MsgView field = text_input::text_input_view_full<Msg>(
      form.input, "intro, verso, estribillo, puente…", true, genesis::field_palette(theme),
      msg::ctor::SectionEditInput);
  // The zero width with grow 1 gives the field whatever the label cell leaves in the row.
  MsgView holder = MsgView()
                       .size({lay::pct(0.f), lay::px(30.f)})
                       .flex_grow(1.f)
                       .align_items(lay::AlignItems::Center)
                       .flex_direction(lay::FlexDirection::Row)
                       .child(std::move(field));
  MsgView name = genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, "Nombre"), std::move(holder)));

  // Only the rename button passes true as its last argument; the other three pass false.
  MsgView buttons = genesis::button_row(vistral_compositor::views(
      genesis::pill_button(theme, "Cancelar", Msg::SectionEditClose{}, false),
      genesis::pill_button(theme, "Borrar", Msg::SectionEditDelete{}, false),
      genesis::pill_button(theme, loqen_localize::t(ids::after), Msg::SectionEditAdd{}, false),
      genesis::pill_button(theme, "Guardar", Msg::SectionEditRename{}, true)));

  // The message given to the modal itself is a DragEnd sent down the field's own input path, not
  // SectionEditClose.
  return genesis::modal(
      vistral_compositor::views(std::move(title), std::move(name), std::move(buttons)), theme,
      Msg::SectionEditInput{.event = {text_input::TextInputEvent::DragEnd{}}});
}

}  // namespace korin_app_vistral::overlay
