// The section-name dialog's form: the name field and the section it names. The dialog is open
// while the model holds a form; each opening makes a fresh one.
//
//   model.section_edit = secedit::SectionEditForm::make(1, "verso");  // field text "verso"
#pragma once

#include <cstddef>
#include <string_view>

#include "text_input/text_input.hpp"

namespace korin_app_vistral::secedit {

struct SectionEditForm {
  text_input::TextInputState input;  // one line
  std::size_t section = 0;           // index in the score's section markers

  // A fresh field holding `name`, caret at its end.
  static SectionEditForm make(std::size_t section, std::string_view name);
};

}  // namespace korin_app_vistral::secedit
