/*
 * Supplies the shared pieces from which the dialogs are assembled: fixed-height rows, label cells,
 * chips, buttons, steppers and the modal card that holds them. Each function returns a new view
 * and keeps no state, so a control shows what the caller passes and reports a click through the
 * message it was given. Layout rests on two kinds of node, those with a fixed size that refuse to
 * shrink and those that start at zero width and share what is left. Callers collect rows in a list
 * and hand it to the modal last.
 */
#include "korin_app_vistral/genesis.hpp"

#include <string>

#include "korin_app_vistral/llmcfg.hpp"
#include "panel/panel.hpp"
#include "segmented/segmented.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::genesis {

namespace {

namespace lay = plat::layout;
using vistral_compositor::TextAlign;

// A node whose one child sits in its middle on both axes.
MsgView centring() {
  return MsgView().align_items(lay::AlignItems::Center).justify_content(lay::AlignContent::Center);
}

// Width 0 % that grows and shrinks: siblings of this kind split the free width equally.
MsgView sharing(MsgView view, vistral_compositor::LengthOrAuto height) {
  return std::move(view).size({lay::pct(0.f), height}).flex_grow(1.f).flex_shrink(1.f);
}

// Every dialog row: full width, 30 high, 6 px apart, centred vertically, never squeezed.
MsgView kit_row() {
  return MsgView()
      .size({lay::pct(100.f), lay::px(30.f)})
      .gap({.width = lay::px(6.f), .height = lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .flex_shrink(0.f);
}

}  // namespace

// Lays the children out in the order given; whether they fill the row depends on their own grow
// settings.
MsgView dialog_row(MsgViews children) {
  return kit_row().children(std::move(children));
}

// The fixed width that never shrinks makes the controls of successive rows start at the same x
// position.
MsgView label_cell(const Theme& theme, std::string_view label) {
  return MsgView()
      .text_aligned(std::string(label), 12.f, theme.fg_muted, TextAlign::Start)
      .size({lay::px(84.f), lay::auto_length})
      .flex_shrink(0.f);
}

// The width follows the text plus the padding, so a longer label makes a wider button. The label
// is copied into the node, so the view passed in need only last for the call. A primary button
// takes the accent fill and the app background as its text colour.
MsgView pill_button(const Theme& theme, std::string_view label, const msg::Msg& message,
                    bool primary) {
  return centring()
      .size({lay::auto_length, lay::px(28.f)})
      .padding(lay::px(12.f), lay::px(0.f))
      .flex_shrink(0.f)
      .radius(5.0)
      .fill(primary ? theme.accent : theme.bg_panel)
      .hover_fill(theme.bg_row_hover)
      .on_click(message)
      .child(MsgView().text(std::string(label), 12.f, primary ? theme.bg_app : theme.fg_text));
}

// Unlike a pill button, a chip ignores the length of its label and takes an equal share of the
// row. The active flag affects colours only; an active chip still sends its message when clicked.
MsgView chip(const Theme& theme, std::string_view label, bool active, const msg::Msg& message) {
  return sharing(centring(), lay::px(26.f))
      .radius(5.0)
      .fill(active ? theme.accent : theme.bg_panel)
      .hover_fill(theme.bg_row_hover)
      .on_click(message)
      .child(MsgView().text(std::string(label), 11.f, active ? theme.bg_app : theme.fg_muted));
}

// A square of fixed size, so that the two ends of a stepper stay equal whatever their sign.
MsgView mini(const Theme& theme, std::string_view label, const msg::Msg& message) {
  return centring()
      .size({lay::px(24.f), lay::px(24.f)})
      .flex_shrink(0.f)
      .radius(4.0)
      .fill(theme.bg_panel)
      .hover_fill(theme.bg_row_hover)
      .on_click(message)
      .child(MsgView().text(std::string(label), 13.f, theme.fg_text));
}

// Wraps the rows in a card of fixed width whose height follows its content, centred over a dimmed
// layer that fills the parent. The backdrop message belongs to that layer, not to the card.
MsgView modal(MsgViews children, const Theme& theme, const msg::Msg& backdrop) {
  // The theme's own alpha is not used: the dimming is the same whatever the theme.
  vistral_theme::Color dim = theme.bg_app;
  // At 0.6 the layer still lets 40 % of what lies behind show through.
  dim.a = 0.6f;
  MsgView card = MsgView()
                     .size({lay::px(480.f), lay::auto_length})
                     .flex_direction(lay::FlexDirection::Column)
                     .padding(lay::px(16.f), lay::px(14.f))
                     .gap({.width = lay::px(0.f), .height = lay::px(8.f)})
                     .flex_shrink(0.f)
                     .radius(12.0)
                     .clip()
                     .paint_with(panel::panel_signature_painter(screens::card_panel(theme)))
                     .children(std::move(children));
  return centring()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_shrink(1.f)
      .fill(dim)
      .on_click(backdrop)
      .child(std::move(card));
}

// The control sits in a cell that takes all the width the label leaves, so a control that grows
// can fill the rest of the row.
MsgView labeled(const Theme& theme, std::string_view label, MsgView control) {
  MsgView cell = sharing(MsgView(), lay::px(30.f))
                     .align_items(lay::AlignItems::Center)
                     .child(std::move(control));
  return kit_row().children(
      vistral_compositor::views(label_cell(theme, label), std::move(cell)));
}

// Shows text prepared by the caller and knows neither the number nor its limits; the two messages
// say what a step means. Of the 96 px, two buttons of 24 and two gaps of 2 leave 44 for the value,
// so long text has little room.
MsgView stepper(const Theme& theme, std::string_view value, const msg::Msg& minus,
                const msg::Msg& plus) {
  MsgView shown =
      sharing(MsgView().text(std::string(value), 12.f, theme.fg_text), lay::auto_length);
  return MsgView()
      .size({lay::px(96.f), lay::px(26.f)})
      .gap({.width = lay::px(2.f), .height = lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .flex_shrink(0.f)
      .children(vistral_compositor::views(mini(theme, "\u2212", minus), std::move(shown),
                                          mini(theme, "+", plus)));
}

// Takes the free width beside fixed siblings, with the text starting at the left.
MsgView text_grow(std::string_view text, float size, vistral_theme::Color color) {
  return sharing(MsgView().text_aligned(std::string(text), size, color, TextAlign::Start),
                 lay::auto_length);
}

// The text is the only child and grows, so it spans the full width; the height stays as given and
// does not follow the text.
MsgView text_row(float height, std::string_view text, float size, vistral_theme::Color color) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(height)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .flex_direction(lay::FlexDirection::Row)
      .child(text_grow(text, size, color));
}

// Differs from dialog_row in that it gathers its children at the right end and keeps 6 px of extra
// space above.
MsgView button_row(MsgViews buttons) {
  return MsgView()
      .size({lay::pct(100.f), lay::px(30.f)})
      .margin_top(lay::px(6.f))
      .gap({.width = lay::px(8.f), .height = lay::px(0.f)})
      .flex_shrink(0.f)
      .align_items(lay::AlignItems::Center)
      .justify_content(lay::AlignContent::End)
      .flex_direction(lay::FlexDirection::Row)
      .children(std::move(buttons));
}

// Appends to the caller's list one row when the LLM is off, two when it is on, and three when the
// back end also has a model to choose. The rows land wherever the list stands at the time of the
// call.
void llm_rows(MsgViews& rows, const Theme& theme, bool use_llm, const msg::Msg& toggle,
              std::uint8_t backend, const std::optional<std::string>& model) {
  rows.push_back(dialog_row(vistral_compositor::views(
      label_cell(theme, "IA"),
      chip(theme, use_llm ? "IA real (LLM) · on" : "IA real (LLM) · off", use_llm, toggle))));
  if (!use_llm) return;
  // These chips are never drawn active, since a click asks for the next entry instead of switching
  // something on. An unset model shows as "default".
  rows.push_back(dialog_row(vistral_compositor::views(
      label_cell(theme, "Backend"),
      chip(theme, llmcfg::nombre(backend), false, msg::Msg::LlmNextBackend{}))));
  // Only the back ends with a model list offer a model.
  if (backend <= 4)
    rows.push_back(dialog_row(vistral_compositor::views(
        label_cell(theme, "Modelo"),
        chip(theme, model.value_or("default"), false, msg::Msg::LlmNextModel{}))));
}

// Takes a plain function pointer, so a handler cannot capture state and receives nothing but the
// chosen position.
MsgView segmented(const Theme& theme, const std::vector<std::string>& options, std::size_t selected,
                  msg::Msg (*on_select)(std::size_t)) {
  // A name before :: is looked up among namespaces and types only, so this function does not hide
  // the namespace of the same name.
  const segmented::SegmentedPalette palette{.track = theme.bg_button,
                                            .selected = theme.bg_panel,
                                            .selected_text = theme.fg_text,
                                            .text = theme.fg_muted,
                                            .hover = theme.bg_row_hover};
  // The lambda captures the pointer by value, so it stays usable after this call returns, and it
  // adapts the 64-bit position to the handler's type.
  return segmented::segmented_view<msg::Msg>(
      options, selected, [on_select](std::uint64_t i) { return on_select(i); }, palette);
}

// Maps the theme onto the field; the caret takes the text colour. Members not assigned here keep
// the defaults of TextInputPalette.
text_input::TextInputPalette field_palette(const Theme& theme) {
  text_input::TextInputPalette palette;
  palette.bg = theme.bg_input;
  palette.bg_focus = theme.bg_input_focus;
  palette.border = theme.border;
  palette.border_focus = theme.border_focus;
  palette.text = theme.fg_text;
  palette.placeholder = theme.fg_placeholder;
  palette.caret = theme.fg_text;
  palette.selection = theme.bg_selected;
  return palette;
}

}  // namespace korin_app_vistral::genesis
