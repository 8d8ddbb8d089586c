// The generation dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/num.hpp"

namespace korin_app_vistral::genesis {

namespace {

namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;

// The list follows kStyles, while the dialog highlights by the value of the enum. Both agree only
// if the style at position i has the value i.
std::vector<std::string> style_labels() {
  std::vector<std::string> out;
  for (korin_genesis::Style s : korin_genesis::kStyles)
    out.emplace_back(korin_genesis::label(s));
  return out;
}

// The same condition holds for the moods: their position in kMoods must equal their enum value.
std::vector<std::string> mood_labels() {
  std::vector<std::string> out;
  for (korin_genesis::Mood m : korin_genesis::kMoods)
    out.emplace_back(korin_genesis::label(m));
  return out;
}

// Lists the pitch classes from 0 upwards, so the position of a name is its pitch class number,
// which is what the root selector highlights.
std::vector<std::string> root_names() {
  std::vector<std::string> out;
  for (int pc = 0; pc < korin_core::kPitchClassCount; ++pc)
    out.emplace_back(korin_core::display_name(korin_core::pitch_class_of(pc)));
  return out;
}

// Everything other than Menor reads as "Mayor", so a further scale kind would be mislabelled until
// it is added here.
std::string_view scale_label(korin_genesis::ScaleKind scale) {
  return scale == korin_genesis::ScaleKind::Menor ? "Menor" : "Mayor";
}

}  // namespace

// Builds the dialog from the form alone, except for the back end and model, which arrive
// separately and go on to llm_rows. Nothing is changed here: each control sends a message, and the
// next build shows the result.
MsgView overlay(const appmodel::GenesisForm& form, std::uint8_t backend,
                const std::optional<std::string>& model, const Theme& theme) {
  // NaN shows 0 and a tempo past the integer range its nearest bound.
  const std::string tempo = std::to_string(plat::num::saturating_cast<std::int32_t>(form.tempo));
  const std::string bars = std::to_string(form.bars);
  // Repeats the current choices in one line and reuses the tempo and bars strings of the steppers,
  // so the figures in both places match.
  const std::string summary = std::string(korin_core::display_name(form.root)) + "  ·  " +
                              std::string(scale_label(form.scale)) + "  ·  " +
                              std::string(korin_genesis::label(form.mood)) + "  ·  " + tempo +
                              " bpm  ·  " + bars + " compases/sección";

  MsgViews rows;
  rows.push_back(text_row(26.f, t(ids::genesis_title), 14.f, theme.fg_text));
  // The field draws the state kept in the form, and its events are wrapped in GenesisProseInput,
  // so editing happens where that message is handled.
  rows.push_back(labeled(
      theme, "Idea",
      text_input::text_input_view_full<Msg>(form.prompt, t(ids::genesis_ph), true,
                                            field_palette(theme), msg::ctor::GenesisProseInput)));
  rows.push_back(text_row(18.f, summary, 11.f, theme.accent));
  // The labels are written out, so their order must match the values of ScaleKind: the cast value
  // picks the highlighted one, 0 being the first.
  rows.push_back(labeled(theme, "Escala",
                         segmented(theme, {"Mayor", "Menor"}, static_cast<std::size_t>(form.scale),
                                   msg::ctor::GenesisSetScale)));
  rows.push_back(labeled(theme, "Estilo",
                         segmented(theme, style_labels(), static_cast<std::size_t>(form.style),
                                   msg::ctor::GenesisSetStyle)));
  rows.push_back(labeled(theme, t(ids::mood),
                         segmented(theme, mood_labels(), static_cast<std::size_t>(form.mood),
                                   msg::ctor::GenesisSetMood)));
  // Here the position comes from number(), the counterpart of the loop that builds the names.
  rows.push_back(labeled(
      theme, t(ids::root),
      segmented(theme, root_names(), static_cast<std::size_t>(korin_core::number(form.root)),
                msg::ctor::GenesisSetRoot)));
  // Bars move by 1 and count per section, while tempo moves by 4. The messages hold changes, with
  // no limits applied here.
  rows.push_back(dialog_row(vistral_compositor::views(
      label_cell(theme, "Compases/sec"),
      stepper(theme, bars, Msg::GenesisBars{.delta = -1}, Msg::GenesisBars{.delta = 1}),
      label_cell(theme, "Tempo"),
      stepper(theme, tempo, Msg::GenesisTempo{.delta = -4}, Msg::GenesisTempo{.delta = 4}))));
  // Parts are independent toggles, and the number in each message must stay tied to its flag: 0
  // melody, 1 chords, 2 bass, 3 drums.
  rows.push_back(dialog_row(vistral_compositor::views(
      label_cell(theme, "Partes"),
      chip(theme, "Melodía", form.parts.melody, Msg::GenesisTogglePart{.part = 0}),
      chip(theme, "Acordes", form.parts.chords, Msg::GenesisTogglePart{.part = 1}),
      chip(theme, "Bajo", form.parts.bass, Msg::GenesisTogglePart{.part = 2}),
      chip(theme, "Batería", form.parts.drums, Msg::GenesisTogglePart{.part = 3}))));
  // The seed is plain text and cannot be typed; the button asks for another one.
  rows.push_back(dialog_row(vistral_compositor::views(
      label_cell(theme, "Semilla"), text_grow(std::to_string(form.seed), 12.f, theme.fg_muted),
      pill_button(theme, t(ids::another_variant), Msg::GenesisReseed{}, false))));
  // Adds between one and three rows, so it has to come before the buttons to keep those at the
  // bottom.
  llm_rows(rows, theme, form.use_llm, Msg::GenesisToggleLlm{}, backend, model);
  rows.push_back(button_row(
      vistral_compositor::views(pill_button(theme, "Cancelar", Msg::GenesisClose{}, false),
                                pill_button(theme, "Generar", Msg::GenesisSubmit{}, true))));
  // A click on the backdrop sends the prompt field the end of a drag, not GenesisClose; in this
  // dialog "Cancelar" is the control that sends the close.
  return modal(std::move(rows), theme,
               Msg::GenesisProseInput{.event = {text_input::TextInputEvent::DragEnd{}}});
}

}  // namespace korin_app_vistral::genesis
