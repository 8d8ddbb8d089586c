// The home screen: one centred panel that offers the five ways to start a piece, or the settings
// of the hum or the chords step. Every control only sends a message; the start flows act on it.
#include "korin_app_vistral/inicio.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "korin_app_vistral/genesis.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "panel/panel.hpp"
#include "plat/num/fixed.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::inicio {

namespace {

namespace lay = plat::layout;
namespace ids = loqen_localize::korin_ids;
using loqen_localize::t;
using msg::Msg;
using vistral_compositor::TextAlign;
using vistral_theme::Theme;

// Holds views, not copies, so the text must outlive the table; the string literals below last for
// the whole program.
struct StartCard {
  std::string_view emoji;
  std::string_view title;
  std::string_view help;
};

// The position of an entry is the number HomeChoose sends, so reordering the cards changes what a
// click starts. The first entry is also the one drawn larger.
constexpr std::array<StartCard, 5> kCards{{
    {"\U0001F3A4", "Tarareá una idea",
     "Cantá lo que tenés en la cabeza. korin le saca la tonalidad, el pulso, los acordes y la "
     "forma, y te devuelve la canción entera."},
    {"\U0001F3B9", "Empezá por los acordes",
     "Una vuelta conocida (o la tuya), girando en loop con un rasgueo. Después le ponés "
     "melodía."},
    {"\u2728", "Contá qué querés",
     "«una balada melancólica en la menor». De la frase sale la pieza, y de ahí se edita."},
    {"\U0001F4C2", "Traé un audio",
     "Un WAV que ya tenés: se le deducen los acordes y el ritmo, y queda dentro del proyecto."},
    {"\u2B1C", "Lienzo en blanco", "El piano roll vacío. Nota por nota, como siempre."},
}};

// These labels are kept apart from the generator's own style names; the chip sends just the
// position, so the order carries the meaning.
constexpr std::array<std::string_view, 6> kStyles{"Pop",         "Rock",    "Folk",
                                                  "Electrónica", "Ambient", "Cine"};
// As with the styles, the position is what is stored and sent, and the text is only for display.
constexpr std::array<std::string_view, 6> kMoods{"Brillante", "Oscuro",  "Calmo",
                                                 "Enérgico",  "Melanc.", "Onírico"};
// Rises by semitone from C, so the position is the distance from C: A is 9.
constexpr std::array<std::string_view, 12> kTonics{"C",  "C#", "D",  "D#", "E",  "F",
                                                   "F#", "G",  "G#", "A",  "A#", "B"};
// One list feeds both rows of chips, and the position in the whole list is the number sent. The
// second row starts at index 5, "vi–IV–I–V" being index 1 in the first.
constexpr std::array<std::string_view, 10> kProgressions{
    "I–V–vi–IV",   "vi–IV–I–V", "I–vi–IV–V",
    "I–IV–V–I",    "ii–V–I",    "I–vi–ii–V",
    "i–VI–III–VII", "I–IV–vi–V", "Canon (I–V–vi–iii–IV–I–IV–V)",
    "Blues de 12"};
// The progression chips are split over two rows of this many.
constexpr std::size_t kProgressionsPerRow = 5;

// Copies the text into the node, so the caller's view need not last beyond the call.
MsgView label_text(std::string_view text, float size, vistral_theme::Color color) {
  return MsgView().text_aligned(std::string(text), size, color, TextAlign::Start);
}

// The step's panel: up to 680 wide, its children one under another.
MsgView panel_of(const Theme& theme, Views children) {
  return MsgView()
      .size({lay::pct(100.f), lay::auto_length})
      .max_size({lay::px(680.f), lay::auto_length})
      .flex_direction(lay::FlexDirection::Column)
      .padding(lay::px(20.f), lay::px(18.f))
      .gap({.width = lay::px(0.f), .height = lay::px(8.f)})
      .flex_shrink(0.f)
      .paint_with(panel::panel_signature_painter(screens::card_panel(theme)))
      .children(std::move(children));
}

// Takes a position in kCards without checking it, so it must be below five; menu loops over the
// table's own size. The first card stands out by its height (82 against 66), its title size (16
// against 14) and its fill.
MsgView card(const Theme& theme, std::size_t index) {
  const StartCard& c = kCards[index];
  const bool first = index == 0;
  MsgView emoji = MsgView()
                      .size({lay::px(44.f), lay::pct(100.f)})
                      .flex_shrink(0.f)
                      .align_items(lay::AlignItems::Center)
                      .justify_content(lay::AlignContent::Center)
                      .child(MsgView().text(std::string(c.emoji), 22.f, theme.fg_text));
  // Starting from zero width and growing, this column takes what the fixed 44 px emoji cell
  // leaves.
  MsgView text = MsgView()
                     .size({lay::px(0.f), lay::pct(100.f)})
                     .flex_grow(1.f)
                     .flex_direction(lay::FlexDirection::Column)
                     .gap({.width = lay::px(0.f), .height = lay::px(3.f)})
                     .justify_content(lay::AlignContent::Center)
                     .children(vistral_compositor::views(
                         label_text(c.title, first ? 16.f : 14.f, theme.fg_text),
                         label_text(c.help, 11.5f, theme.fg_muted)));
  return MsgView()
      .flex_direction(lay::FlexDirection::Row)
      .size({lay::pct(100.f), lay::px(first ? 82.f : 66.f)})
      .padding({.top = lay::px(8.f),
                .right = lay::px(14.f),
                .bottom = lay::px(8.f),
                .left = lay::px(10.f)})
      .gap({.width = lay::px(6.f), .height = lay::px(0.f)})
      .radius(8.0)
      .fill(first ? theme.bg_row_hover : theme.bg_panel)
      .hover_fill(theme.bg_selected)
      .on_click(Msg::HomeChoose{index})
      .children(vistral_compositor::views(std::move(emoji), std::move(text)));
}

// A full-width row that never shrinks, its children centred vertically.
MsgView plain_row(float height, float gap) {
  return MsgView()
      .flex_direction(lay::FlexDirection::Row)
      .size({lay::pct(100.f), lay::px(height)})
      .gap({.width = lay::px(gap), .height = lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .flex_shrink(0.f);
}

// Builds chips for the positions from first up to but not including last, and stops at the end of
// the table too. The active position and the messages count from the start of the table, not of
// the slice: with 5 to 10 and active 7, the third chip is lit. An active position outside the
// slice lights none. The handler is a plain function pointer, so lambdas passed here must not
// capture.
template <std::size_t N>
Chips chips_of(const std::array<std::string_view, N>& labels, std::size_t first, std::size_t last,
               std::size_t active, Msg (*to_msg)(std::size_t)) {
  Chips out;
  for (std::size_t i = first; i < last && i < N; ++i)
    out.push_back({std::string(labels[i]), i == active, to_msg(i)});
  return out;
}

// p = max(1, min(max(level, 0), 1) × 100), written so a level that is not a number gives 1:
// each comparison is false for NaN and the bound wins.
float level_percent(float level) {
  float clamped = 0.f;
  if (level > 0.f) clamped = level < 1.f ? level : 1.f;
  const float p = clamped * 100.f;
  // The floor of 1 keeps a sliver of the bar visible in silence: level 0 gives 1, 0.35 gives 35
  // and 2 gives 100.
  return p > 1.f ? p : 1.f;
}

// Draws the elapsed time beside a level meter. The time has a fixed width, so the meter does not
// move as the digits change.
MsgView take_row(const Theme& theme, float level, float seconds) {
  MsgView elapsed =
      MsgView()
          .size({lay::px(52.f), lay::auto_length})
          .flex_shrink(0.f)
          .child(MsgView().text(fmt::format("{:.1}s", plat::num::Fixed{seconds}), 13.f,
                                theme.accent));
  // The width is a percentage of the track that will hold the bar, so the meter scales with the
  // panel.
  MsgView bar = MsgView()
                    .size({lay::pct(level_percent(level)), lay::pct(100.f)})
                    .radius(5.0)
                    .fill(theme.accent);
  // Grows over the rest of the row and shows the unfilled part behind the bar.
  MsgView track = MsgView()
                      .flex_direction(lay::FlexDirection::Row)
                      .size({lay::px(0.f), lay::px(10.f)})
                      .flex_grow(1.f)
                      .radius(5.0)
                      .fill(theme.bg_panel)
                      .child(std::move(bar));
  return plain_row(34.f, 8.f).children(
      vistral_compositor::views(std::move(elapsed), std::move(track)));
}

}  // namespace

// The height follows the two texts, so a longer help text pushes the rows below down.
MsgView encabezado(const Theme& theme, std::string_view title, std::string_view help) {
  return MsgView()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::auto_length})
      .margin_bottom(lay::px(6.f))
      .gap({.width = lay::px(0.f), .height = lay::px(4.f)})
      .flex_shrink(0.f)
      .children(vistral_compositor::views(label_text(title, 20.f, theme.fg_text),
                                          label_text(help, 12.f, theme.fg_muted)));
}

// The fixed label width lines up the controls of all rows. How far a control reaches is its own
// matter: chips grow to the end, while a stepper keeps its 96 px.
MsgView fila(const Theme& theme, std::string_view label, MsgView control) {
  MsgView label_box = MsgView()
                          .size({lay::px(84.f), lay::auto_length})
                          .flex_shrink(0.f)
                          .child(label_text(label, 11.f, theme.fg_muted));
  return plain_row(30.f, 8.f).children(
      vistral_compositor::views(std::move(label_box), std::move(control)));
}

// The row grows from zero width inside fila, and its chips share that width equally, so a long
// list gives narrow chips.
MsgView chips(const Theme& theme, const Chips& list) {
  Views items;
  items.reserve(list.size());
  for (const Chip& c : list) items.push_back(genesis::chip(theme, c.label, c.active, c.message));
  return MsgView()
      .flex_direction(lay::FlexDirection::Row)
      .size({lay::px(0.f), lay::px(26.f)})
      .flex_grow(1.f)
      .gap({.width = lay::px(4.f), .height = lay::px(0.f)})
      .children(std::move(items));
}

// Ends a step with the way back at the left and its main action at the right; SpaceBetween pushes
// the two apart. The label and message belong to the main action, and the back button is the same
// in each step.
MsgView botonera(const Theme& theme, std::string_view label, const Msg& message) {
  return plain_row(32.f, 0.f)
      .margin_top(lay::px(6.f))
      .justify_content(lay::AlignContent::SpaceBetween)
      .children(vistral_compositor::views(
          genesis::pill_button(theme, "‹ volver", Msg::HomeBack{}, false),
          genesis::pill_button(theme, label, message, true)));
}

// Lists the heading and the five cards, then the recent projects if there are any. The three extra
// places reserved are for the heading, the caption and the row of recent ones.
Views menu(const Theme& theme, const Recent& recent) {
  Views out;
  out.reserve(kCards.size() + 3);
  out.push_back(encabezado(theme, t(ids::wiz_how_start), t(ids::wiz_five_ways)));
  for (std::size_t i = 0; i < kCards.size(); ++i) out.push_back(card(theme, i));
  // With nothing recent the caption is left out too, so no empty section appears.
  if (recent.empty()) return out;
  out.push_back(plain_row(22.f, 0.f).child(
      label_text(t(ids::wiz_continue_last), 11.f, theme.fg_muted)));
  Views buttons;
  buttons.reserve(recent.size());
  // Sends the index paired with the name, not the button's place in the row, so the caller may
  // pass a filtered or reordered list.
  for (const auto& [index, name] : recent)
    buttons.push_back(genesis::pill_button(theme, name, Msg::HomeOpenRecent{index}, false));
  out.push_back(MsgView()
                    .flex_direction(lay::FlexDirection::Row)
                    .size({lay::pct(100.f), lay::px(28.f)})
                    .gap({.width = lay::px(6.f), .height = lay::px(0.f)})
                    .flex_shrink(0.f)
                    .children(std::move(buttons)));
  return out;
}

// The settings rows are the same in both states; the optional voice decides how the step ends.
// With a voice it shows the meter and the build button, without one the record button.
Views tarareo(const appmodel::InicioState& state, const Theme& theme, Voice voice) {
  Views out;
  out.reserve(8);
  out.push_back(encabezado(theme, t(ids::wiz_hum), t(ids::wiz_hum_help)));
  // The lambda states Msg as its return type because chips_of wants a pointer to a function
  // returning Msg; the deduced type would be HomeSetStyle, which does not match.
  out.push_back(fila(theme, "estilo",
                     chips(theme, chips_of(kStyles, 0, kStyles.size(), state.style,
                                           [](std::size_t i) -> Msg {
                                             return Msg::HomeSetStyle{i};
                                           }))));
  out.push_back(fila(theme, t(ids::wiz_mood),
                     chips(theme, chips_of(kMoods, 0, kMoods.size(), state.mood,
                                           [](std::size_t i) -> Msg {
                                             return Msg::HomeSetMood{i};
                                           }))));
  // Bars change in steps of 2; the limits are not applied here.
  out.push_back(fila(theme, "compases",
                     genesis::stepper(theme, std::to_string(state.bars), Msg::HomeBars{-2},
                                      Msg::HomeBars{2})));
  // Both chips read the same flag, one of them negated, so exactly one is lit. Each sends the
  // value it stands for rather than a toggle, so clicking the lit one asks for no change.
  out.push_back(fila(theme, t(ids::drums),
                     chips(theme, Chips{{"tu pulso", state.drums_follow,
                                         Msg::HomeSetDrumsFollow{true}},
                                        {t(ids::wiz_style), !state.drums_follow,
                                         Msg::HomeSetDrumsFollow{false}}})));
  // The pair holds the level first and the seconds second. Returning here keeps the previous
  // summary and the record button off the screen during a take.
  if (voice) {
    out.push_back(take_row(theme, voice->first, voice->second));
    out.push_back(botonera(theme, t(ids::wiz_build), Msg::HumBuild{}));
    return out;
  }
  // Appears only once a summary exists. The key "entendido" has to match the placeholder in the
  // localized text.
  if (state.last_summary)
    out.push_back(MsgView()
                      .flex_direction(lay::FlexDirection::Row)
                      .size({lay::pct(100.f), lay::auto_length})
                      .flex_shrink(0.f)
                      .child(label_text(loqen_localize::t_args(
                                            ids::last_understood,
                                            {{"entendido", *state.last_summary}}),
                                        11.f, theme.fg_muted)));
  out.push_back(botonera(theme, "● Grabar", Msg::HumRecordStart{}));
  return out;
}

// Shows the settings of the chords step; every row reflects the state passed in, and the last one
// starts the build.
Views acordes(const appmodel::InicioState& state, const Theme& theme) {
  // Shared by both progression rows, which is possible because positions count over the whole
  // table.
  const auto progression = [](std::size_t i) -> Msg { return Msg::HomeSetProgression{i}; };
  Views out;
  out.reserve(6);
  out.push_back(encabezado(theme, t(ids::wiz_chords), t(ids::wiz_chords_help)));
  out.push_back(fila(theme, t(ids::wiz_tonic),
                     chips(theme, chips_of(kTonics, 0, kTonics.size(), state.tonic,
                                           [](std::size_t i) -> Msg {
                                             return Msg::HomeSetTonic{i};
                                           }))));
  // One flag drives both chips, so major and minor can never be lit together.
  out.push_back(fila(theme, "modo",
                     chips(theme, Chips{{"mayor", !state.minor, Msg::HomeSetMinor{false}},
                                        {"menor", state.minor, Msg::HomeSetMinor{true}}})));
  out.push_back(fila(theme, "vuelta",
                     chips(theme, chips_of(kProgressions, 0, kProgressionsPerRow,
                                           state.progression, progression))));
  // Continues the row above with the remaining five progressions. The empty label still takes its
  // 84 px, so the chips line up with those of the first half. At most one chip is lit across the
  // two rows.
  out.push_back(fila(theme, "",
                     chips(theme, chips_of(kProgressions, kProgressionsPerRow,
                                           kProgressions.size(), state.progression,
                                           progression))));
  out.push_back(botonera(theme, "Empezar", Msg::HomeBuildChords{}));
  return out;
}

// Picks the content by step: 0 is the menu, 1 the hum, and any other value the chords. The voice
// matters only to the hum step and the recent list only to the menu.
MsgView view(const appmodel::InicioState& state, const Theme& theme, Voice voice,
             const Recent& recent) {
  Views children = state.step == 0   ? menu(theme, recent)
                   : state.step == 1 ? tarareo(state, theme, voice)
                                     : acordes(state, theme);
  // This node fills the space it is given and centres the panel, which itself stops widening at
  // 680 px.
  return MsgView()
      .flex_direction(lay::FlexDirection::Row)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_grow(1.f)
      .flex_shrink(1.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::Center)
      .child(panel_of(theme, std::move(children)));
}

}  // namespace korin_app_vistral::inicio
