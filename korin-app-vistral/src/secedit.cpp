/*
 * Opens the edit form of one section, with its text field already holding the given name.
 */
#include "korin_app_vistral/secedit.hpp"

namespace korin_app_vistral::secedit {

SectionEditForm SectionEditForm::make(std::size_t section, std::string_view name) {
  SectionEditForm form{.section = section};
  form.input.set_text(name);
  return form;
}

}  // namespace korin_app_vistral::secedit
