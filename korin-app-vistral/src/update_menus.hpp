// The menus in the update: the menubar's dropdown opened with its animation, walked by keys and
// activated, a picked command posted for a later update, and both menus closed.
#pragma once

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// One of `MenuOpen`, `MenuNav`, `MenuActivate`, `MenuCommand` and `MenuClose`; any other
// message is left alone.
void menu_message(Model& model, msg::Msg message, const Cycle& cycle);

}  // namespace korin_app_vistral::update
