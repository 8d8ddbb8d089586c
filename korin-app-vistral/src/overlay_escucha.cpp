// The overlay's listening panel.
#include <string>
#include <vector>

#include "korin_app_vistral/escucha.hpp"
#include "korin_app_vistral/genesis.hpp"
#include "korin_app_vistral/llmcfg.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "segmented/segmented.hpp"

namespace korin_app_vistral::escucha {

namespace {

namespace lay = plat::layout;
namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;

// A full-width row of fixed height holding one text.
MsgView text_row(float height, std::string_view text, float size, vistral_theme::Color color) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(height)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .flex_direction(lay::FlexDirection::Row)
      .child(genesis::text_grow(text, size, color));
}

MsgView mode_control(const appmodel::EscuchaForm& form, const vistral_theme::Theme& theme) {
  const segmented::SegmentedPalette palette{.track = theme.bg_button,
                                            .selected = theme.bg_panel,
                                            .selected_text = theme.fg_text,
                                            .text = theme.fg_muted,
                                            .hover = theme.bg_row_hover};
  return segmented::segmented_view<Msg>({t(ids::follow_thread), "Descifrar"}, form.mode,
                                        msg::ctor::EscuchaSetMode, palette);
}

}  // namespace

MsgView hint(const vistral_theme::Theme& theme, std::string_view text) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(16.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .flex_direction(lay::FlexDirection::Row)
      .child(genesis::text_grow(text, 10.f, theme.fg_muted));
}

MsgView overlay(const appmodel::EscuchaForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const vistral_theme::Theme& theme) {
  genesis::MsgViews rows;
  rows.push_back(text_row(26.f, "Escuchar — dos escuchas IA", 14.f, theme.fg_text));
  rows.push_back(text_row(18.f, "Fuente: " + form.hint, 11.f, theme.accent));
  rows.push_back(genesis::labeled(theme, "Escucha", mode_control(form, theme)));
  if (form.mode == 1) {
    rows.push_back(hint(theme, t(ids::deduce_chords)));
    rows.push_back(hint(theme, t(ids::deduce_chords_2)));
  } else {
    rows.push_back(genesis::dialog_row(vistral_compositor::views(
        genesis::label_cell(theme, "Compases"),
        genesis::stepper(theme, std::to_string(form.bars), Msg::EscuchaBars{.delta = -1},
                         Msg::EscuchaBars{.delta = 1}))));
    rows.push_back(genesis::dialog_row(vistral_compositor::views(
        genesis::label_cell(theme, "Semilla"),
        genesis::text_grow(std::to_string(form.seed), 12.f, theme.fg_muted),
        genesis::pill_button(theme, t(ids::another_variant), Msg::EscuchaReseed{}, false))));
    rows.push_back(hint(theme, t(ids::add_ia_tracks)));
  }
  rows.push_back(genesis::dialog_row(vistral_compositor::views(
      genesis::label_cell(theme, "IA"),
      genesis::chip(theme, form.use_llm ? "IA real (LLM) · on" : "IA real (LLM) · off",
                    form.use_llm, Msg::EscuchaToggleLlm{}))));
  if (form.use_llm) {
    rows.push_back(genesis::dialog_row(vistral_compositor::views(
        genesis::label_cell(theme, "Backend"),
        genesis::chip(theme, llmcfg::nombre(backend), false, Msg::LlmNextBackend{}))));
    // Only the back ends with a model list offer a model.
    if (backend <= 4)
      rows.push_back(genesis::dialog_row(vistral_compositor::views(
          genesis::label_cell(theme, "Modelo"),
          genesis::chip(theme, model.value_or("default"), false, Msg::LlmNextModel{}))));
  }
  rows.push_back(MsgView()
                     .size({lay::pct(100.f), lay::px(30.f)})
                     .margin_top(lay::px(6.f))
                     .gap({.width = lay::px(8.f), .height = lay::px(0.f)})
                     .flex_shrink(0.f)
                     .align_items(lay::AlignItems::Center)
                     .justify_content(lay::AlignContent::End)
                     .flex_direction(lay::FlexDirection::Row)
                     .children(vistral_compositor::views(
                         genesis::pill_button(theme, "Cancelar", Msg::EscuchaClose{}, false),
                         genesis::pill_button(theme, "Escuchar", Msg::EscuchaRun{}, true))));
  return genesis::modal(std::move(rows), theme, Msg::EscuchaBackdrop{});
}

}  // namespace korin_app_vistral::escucha
