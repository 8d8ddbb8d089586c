// The style dialog.
#include "korin_app_vistral/estilo.hpp"

#include <cstdint>

#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/num.hpp"

namespace korin_app_vistral::estilo {

namespace {

namespace lay = plat::layout;
namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;
using Items = std::vector<Chip>;

// Spells out what the two keep flags lead to. The case with both set must be tested first, so that
// the later tests mean that one alone is kept; the last line is reached with neither.
std::string_view consequence(bool keep_melody, bool keep_harmony) {
  if (keep_melody && keep_harmony) return "la misma canción, otro arreglo";
  if (keep_melody) return "tu melodía, sobre una armonía inventada de cero";
  if (keep_harmony) return "la misma vuelta de acordes, con una melodía nueva";
  return "una pieza nueva: no queda nada de la anterior salvo el audio";
}

}  // namespace

// The width of 0 % with grow lets the row take whatever the label cell leaves. The chips then
// split that width equally: with 350 px and six chips, five gaps of 4 leave 330, so each is 55
// wide.
MsgView chips(const vistral_theme::Theme& theme, const Items& items) {
  genesis::MsgViews row;
  for (const Chip& item : items)
    row.push_back(genesis::chip(theme, item.label, item.active, item.message));
  return MsgView()
      .size({lay::pct(0.f), lay::px(26.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .gap({.width = lay::px(4.f), .height = lay::px(0.f)})
      .flex_direction(lay::FlexDirection::Row)
      .children(std::move(row));
}

// Builds the whole dialog from the form and changes nothing itself. Each control carries a
// message, and the new state appears when the dialog is built again from the changed form. The
// order in which rows are pushed is their order from top to bottom.
MsgView overlay(const appmodel::EstiloForm& form, const vistral_theme::Theme& theme) {
  Items styles;
  // A style is identified by its position in kStyles: the form stores it, the highlight compares
  // it and the message sends it. A stored position past the end lights no chip.
  for (std::size_t i = 0; i < korin_genesis::kStyles.size(); ++i)
    styles.push_back({.label = std::string(korin_genesis::label(korin_genesis::kStyles[i])),
                      .active = form.style == i,
                      .message = Msg::EstiloSetStyle{.style = i}});
  Items moods;
  // Moods follow the same scheme, with their position in kMoods.
  for (std::size_t i = 0; i < korin_genesis::kMoods.size(); ++i)
    moods.push_back({.label = std::string(korin_genesis::label(korin_genesis::kMoods[i])),
                     .active = form.mood == i,
                     .message = Msg::EstiloSetMood{.mood = i}});
  // Halves away from zero; NaN shows 0.
  const std::string tempo =
      std::to_string(plat::num::saturating_round<std::int32_t>(form.tempo)) + " BPM";

  genesis::MsgViews rows;
  rows.push_back(genesis::text_row(20.f, "Cambiar estilo", 15.f, theme.fg_text));
  rows.push_back(genesis::text_row(18.f, form.summary, 11.f, theme.fg_muted));
  rows.push_back(genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, "Estilo"), chips(theme, styles))));
  rows.push_back(genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, t(ids::mood)), chips(theme, moods))));
  // Puts two steppers on one row, tempo in steps of 4 and bars in steps of 2. The messages hold
  // only the change, and no limit is applied here; EstiloForm::brief later raises the bars to at
  // least 2.
  rows.push_back(genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, "Tempo"),
      genesis::stepper(theme, tempo, Msg::EstiloTempo{.delta = -4}, Msg::EstiloTempo{.delta = 4}),
      genesis::label_cell(theme, "Compases"),
      genesis::stepper(theme, std::to_string(form.bars), Msg::EstiloBars{.delta = -2},
                       Msg::EstiloBars{.delta = 2}))));
  // The two chips are independent toggles, so both, one or neither may be lit. The number in the
  // message tells them apart: 0 is the melody and 1 the harmony.
  rows.push_back(genesis::dialog_row(
      vistral_compositor::views(genesis::label_cell(theme, t(ids::keep)),
                                chips(theme, {{.label = t(ids::melody),
                                               .active = form.keep_melody,
                                               .message = Msg::EstiloToggleKeep{.which = 0}},
                                              {.label = t(ids::harmony),
                                               .active = form.keep_harmony,
                                               .message = Msg::EstiloToggleKeep{.which = 1}}}))));
  // Reads the same two flags as the chips above, so the sentence cannot disagree with what is lit.
  rows.push_back(genesis::text_row(28.f, consequence(form.keep_melody, form.keep_harmony), 10.5f,
                                   theme.fg_muted));
  // Side by side at the left, unlike the other dialogs.
  rows.push_back(MsgView()
                     .size({lay::pct(100.f), lay::px(32.f)})
                     .align_items(lay::AlignItems::Center)
                     .flex_shrink(0.f)
                     .flex_direction(lay::FlexDirection::Row)
                     .children(vistral_compositor::views(
                         genesis::pill_button(theme, "Cancelar", Msg::EstiloClose{}, false),
                         genesis::pill_button(theme, "Revestir", Msg::EstiloApply{}, true))));
  // A click on the backdrop has its own message, distinct from the one "Cancelar" sends, so the
  // receiver can tell them apart.
  return genesis::modal(std::move(rows), theme, Msg::EstiloBackdrop{});
}

}  // namespace korin_app_vistral::estilo
