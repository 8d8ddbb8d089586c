// Section markers edited on the overview's ribbon and in the section-name dialog: straight on
// the score, outside the editor's undo history and without saving.
#pragma once

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// One of the ribbon's and the dialog's messages (`SectionRibbonPress` to `SectionEditAdd`);
// any other message is left alone.
void section_message(Model& model, msg::Msg message, const Cycle& cycle);

}  // namespace korin_app_vistral::update
