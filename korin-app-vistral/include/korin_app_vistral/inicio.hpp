// The start wizard's pieces: `inicio::view` (declared with the other screen bodies) chooses one of
// the three step builders by `InicioState::step`, and each step is made of the header, the
// labelled settings rows, the chip rows and the bottom bar below.
//
//   MsgView home = inicio::view(model.inicio, theme, std::nullopt, {{0, "demo"}});
//   MsgView style = inicio::fila(theme, "estilo",
//       inicio::chips(theme, {{"Pop", true, Msg::HomeSetStyle{0}}}));
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korin_app_vistral/appmodel.hpp"
#include "korin_app_vistral/msg.hpp"
#include "korin_app_vistral/screens.hpp"
#include "vistral_theme/theme.hpp"

namespace korin_app_vistral::inicio {

using Views = vistral_compositor::Views<msg::Msg>;

struct Chip {
  std::string label;
  bool active = false;
  msg::Msg message;
};
using Chips = std::vector<Chip>;

// Step 0: the header, the five start cards and, when there are any, the recent projects.
Views menu(const vistral_theme::Theme& theme, const Recent& recent);
// Step 1: the hum song's settings, then the take's time and level with "build" while the voice
// pair is present, else the last summary (if any) and "● Grabar".
Views tarareo(const appmodel::InicioState& state, const vistral_theme::Theme& theme, Voice voice);
// Step 2 and above: tonic, mode and the progression chips in two rows, then "Empezar".
Views acordes(const appmodel::InicioState& state, const vistral_theme::Theme& theme);

// The step header: a 20 px title over the 12 px muted help text.
MsgView encabezado(const vistral_theme::Theme& theme, std::string_view title,
                   std::string_view help);
// A 30 px settings row: an 84 px label box (11 px muted text), then the control.
MsgView fila(const vistral_theme::Theme& theme, std::string_view label, MsgView control);
// A 26 px row of the kit's toggle chips that takes the rest of its row's width.
MsgView chips(const vistral_theme::Theme& theme, const Chips& list);
// The step's bottom bar: "‹ volver" at the left, the primary button at the right.
MsgView botonera(const vistral_theme::Theme& theme, std::string_view label,
                 const msg::Msg& message);

}  // namespace korin_app_vistral::inicio
