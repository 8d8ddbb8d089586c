// The style dialog: re-dresses the piece in another style, mood, tempo and length, keeping its
// melody and its chords or not.
//
//   MsgView dialog = estilo::overlay(*model.estilo, model.theme);
//   MsgView keep = estilo::chips(theme, {{"melodía", true, Msg(Msg::EstiloToggleKeep{0})}});
#pragma once

#include <string>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::estilo {

// One chip of a row: its label, whether it is lit, and what a click on it yields.
struct Chip {
  std::string label;
  bool active = false;
  msg::Msg message;
};

// One chip per item, in order, sharing a row 26 high and 4 px apart that takes what its dialog
// row leaves.
MsgView chips(const vistral_theme::Theme& theme, const std::vector<Chip>& items);

// The dialog "Cambiar estilo": summary, style and mood chips, tempo (rounded, "{} BPM") and bars
// steppers, the keep chips with the line saying what stays, and Cancelar / Revestir at the left.
// Its backdrop yields `EstiloBackdrop`, which changes nothing.
MsgView overlay(const appmodel::EstiloForm& form, const vistral_theme::Theme& theme);

}  // namespace korin_app_vistral::estilo
