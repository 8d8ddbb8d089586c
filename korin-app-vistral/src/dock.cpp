// The right dock: its teeth, the drawer's panel column, the track list and the rows every panel
// is made of.
#include "korin_app_vistral/dock.hpp"

#include <array>
#include <string>
#include <utility>

#include "button/button.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/unicode/text.hpp"
#include "rag_sidebar/unified.hpp"
#include "switch_/switch.hpp"
#include "vistral_icons/icon_view.hpp"

namespace korin_app_vistral::chrome {

namespace {

namespace lay = plat::layout;
namespace vc = vistral_compositor;
namespace ids = loqen_localize::korin_ids;
using EditCommand = korin_editor_core::EditCommand;
using msg::Msg;
using rag_sidebar::RagSidebarMsg;
using Icon = vistral_icons::Icon;

struct Tooth {
  DockItem item;
  // Points at a string literal in the table below, so it needs no owner and the table can be built
  // at compile time.
  const char* label;
  Icon icon;
};

// The rail's order; `DockItem::Pistas` has no tooth.
constexpr std::array<Tooth, 4> kRail = {{
    {DockItem::Instrumento, "Instrumento", Icon::music},
    {DockItem::Efectos, "Efectos", Icon::equalizer},
    {DockItem::Tonalidad, "Tonalidad", Icon::grid},
    {DockItem::Automacion, "Automación", Icon::gauge},
}};

button::ButtonPalette colours(vc::Color bg, vc::Color bg_hover, vc::Color fg) {
  return {.bg = bg, .bg_hover = bg_hover, .fg = fg, .radius = 5.0};
}

button::ButtonPalette plain(const vistral_theme::Theme& theme) {
  return colours(theme.bg_button, theme.bg_button_hover, theme.fg_text);
}

// The icon is fixed when the painter is made, while size and colour come in at each drawing. The
// square box centres the icon whatever size is asked for.
rag_sidebar::IconPainter tooth_icon(Icon icon) {
  return rag_sidebar::IconPainter([icon](float size, vc::Color colour) {
    return vc::ViewCore()
        .flex_direction(lay::FlexDirection::Row)
        .size({lay::px(size), lay::px(size)})
        .align_items(lay::AlignItems::Center)
        .justify_content(lay::AlignContent::Center)
        .child(vistral_icons::icon_view_core(icon, colour, 2.0f));
  });
}

// The sidebar speaks its own message type. Each of its messages is wrapped in the application's
// SidebarRight message and boxed, which lets the update code tell it from the rest.
vc::MsgMaker<RagSidebarMsg> as_sidebar_right() {
  return vc::MsgMaker<RagSidebarMsg>(
      [](RagSidebarMsg m) { return vc::MsgBox::of(Msg(Msg::SidebarRight{std::move(m)})); });
}

// Shared frame for every drawer panel: full size, with 4 px between rows. An empty row list gives
// a blank column, which the closed and unknown cases rely on.
MsgView panel_column(vc::Views<Msg> rows) {
  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .padding({.top = lay::px(8.f),
                .right = lay::px(10.f),
                .bottom = lay::px(8.f),
                .left = lay::px(10.f)})
      .gap({lay::px(0.f), lay::px(4.f)})
      .flex_shrink(1.f)
      .children(std::move(rows));
}

vc::Views<Msg> track_list(const appmodel::Model& model, const vistral_theme::Theme& theme,
                          std::string_view search) {
  const auto& tracks = model.editor.score.tracks;
  vc::Views<Msg> rows;
  // An upper bound: mixer_rows adds four rows per track and the button one more, so three tracks
  // reserve 13. Tracks hidden by the search leave some unused.
  rows.reserve(4 * tracks.size() + 1);
  // The index passed on is the track's place in the score, not in the filtered list, so the
  // commands hit the right track while a search is active.
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (track_matches(tracks[i].name, search))
      mixer_rows(tracks[i], i, i == model.editor.active_track, theme, rows);
  // Added after the loop, so a track can still be created when the search matches none.
  rows.push_back(mini_wide_button(loqen_localize::t(ids::new_track), theme,
                                  dock_edit(EditCommand::AddTrack{})));
  return rows;
}

}  // namespace

Msg dock_edit(EditCommand::Kind command) {
  return Msg(Msg::Edit{EditCommand{std::move(command)}});
}

// Finds the search text anywhere in the name, ignoring case: "drum" matches "Bass Drum". An empty
// search matches every track.
bool track_matches(std::string_view name, std::string_view search) {
  if (search.empty()) return true;
  return plat::unicode::to_lower(name).contains(plat::unicode::to_lower(search));
}

// True only while the track list is open, the search has visible text and at least one track name
// contains it.
bool options_highlight(const appmodel::Model& model) {
  const rag_sidebar::RagSidebarState& state = model.sidebar_der;
  // Trimming makes a query of nothing but spaces count as no search.
  const std::string_view search = plat::unicode::trim_white_space(state.query);
  // An empty optional compares unequal to every value, so a closed drawer also ends here.
  if (search.empty() || state.open_tooth != static_cast<std::uint64_t>(DockItem::Pistas))
    return false;
  for (const korin_core::Track& track : model.editor.score.tracks)
    if (track_matches(track.name, search)) return true;
  return false;
}

// The text starts at zero width and grows, so it fills the row instead of taking the width of its
// content. The string is copied into the view, so the caller's text need not outlive the call.
MsgView text_row(std::string_view text, const vistral_theme::Theme& theme) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(18.f)})
      .align_items(lay::AlignItems::Center)
      .child(MsgView()
                 .text_aligned(std::string(text), 11.f, theme.fg_muted, vc::TextAlign::Start)
                 .size({lay::pct(0.f), lay::auto_length})
                 .flex_grow(1.f)
                 .flex_shrink(1.f));
}

// Same build as text_row, but taller and with space above, which sets a heading apart from the
// rows before it.
MsgView section_label(std::string_view text, const vistral_theme::Theme& theme) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(24.f)})
      .padding_top(lay::px(8.f))
      .align_items(lay::AlignItems::Center)
      .child(MsgView()
                 .text_aligned(std::string(text), 11.f, theme.fg_muted, vc::TextAlign::Start)
                 .size({lay::pct(0.f), lay::auto_length})
                 .flex_grow(1.f)
                 .flex_shrink(1.f));
}

MsgView mini_button(std::string_view label, float width, bool pressed,
                    const vistral_theme::Theme& theme, Msg on_click) {
  // A pressed button uses the accent for both normal and hover background, so hovering does not
  // hide its state. Its text takes the app background colour for contrast.
  const button::ButtonPalette palette =
      pressed ? colours(theme.accent, theme.accent, theme.bg_app) : plain(theme);
  return screens::node()
      .size({lay::px(width), lay::px(26.f)})
      .child(button::button_view<Msg>(label, palette, std::move(on_click)));
}

// Starts at zero width and grows, so several of these in one button_row share the width equally.
// Alone on a line, mini_wide_button is the one that takes the full width.
MsgView mini_full_button(std::string_view label, const vistral_theme::Theme& theme, Msg on_click) {
  return screens::node()
      .size({lay::pct(0.f), lay::px(30.f)})
      .flex_grow(1.f)
      .child(button::button_view<Msg>(label, plain(theme), std::move(on_click)));
}

MsgView mini_wide_button(std::string_view label, const vistral_theme::Theme& theme, Msg on_click) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(30.f)})
      .child(button::button_view<Msg>(label, plain(theme), std::move(on_click)));
}

// The row is 30 px high to match the full buttons; smaller ones are centred vertically.
MsgView button_row(vc::Views<Msg> buttons) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(30.f)})
      .gap({lay::px(6.f), lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .children(std::move(buttons));
}

// Draws the state it is given and keeps none: the switch moves only when the caller rebuilds the
// row with a new value.
MsgView switch_row(std::string_view label, bool on, Msg on_click,
                   const vistral_theme::Theme& theme) {
  MsgView text =
      screens::node()
          .size({lay::pct(0.f), lay::pct(100.f)})
          .flex_grow(1.f)
          .flex_shrink(1.f)
          .align_items(lay::AlignItems::Center)
          .child(MsgView()
                     .text_aligned(std::string(label), 12.f, theme.fg_text, vc::TextAlign::Start)
                     .size({lay::pct(100.f), lay::auto_length})
                     .flex_shrink(1.f));
  // Only the switch receives the message; a click on the label text does nothing.
  MsgView knob = screens::node()
                     .size({lay::px(44.f), lay::px(24.f)})
                     .child(switch_::switch_view<Msg>(
                         on ? 1.f : 0.f, std::move(on_click),
                         {.off = theme.bg_button, .on = theme.accent, .knob = theme.fg_text}));
  return screens::node()
      .size({lay::pct(100.f), lay::px(28.f)})
      .gap({lay::px(6.f), lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .children(vc::views(std::move(text), std::move(knob)));
}

// Sets the colours the dock needs and leaves any other palette field at its default.
slider::SliderPalette dock_slider_palette(const vistral_theme::Theme& theme) {
  slider::SliderPalette palette;
  palette.track = theme.bg_button;
  palette.fill = theme.accent;
  palette.track_hover = theme.bg_button_hover;
  palette.label = theme.fg_muted;
  palette.value = theme.fg_text;
  return palette;
}

// Appends to the caller's list instead of returning a view. The index must be the track's place in
// the score, because every command built here carries it.
void mixer_rows(const korin_core::Track& track, std::size_t i, bool active,
                const vistral_theme::Theme& theme, vc::Views<Msg>& rows) {
  // The active track is marked twice, by the triangle and by the selected background, so the mark
  // does not depend on colour alone.
  const std::string label = (active ? "\u25b6 " : "  ") + track.name;
  MsgView name = screens::node()
                     .size({lay::pct(0.f), lay::px(26.f)})
                     .flex_grow(1.f)
                     .child(button::button_styled<Msg>(
                         label, button::button_default_style(), vc::TextAlign::Center,
                         colours(active ? theme.bg_selected : theme.bg_button,
                                 theme.bg_button_hover, theme.fg_text),
                         dock_edit(EditCommand::SelectTrack{i})));
  rows.push_back(screens::node()
                     .size({lay::pct(100.f), lay::px(28.f)})
                     .gap({lay::px(4.f), lay::px(0.f)})
                     .align_items(lay::AlignItems::Center)
                     .children(vc::views(std::move(name),
                                         mini_button("M", 30.f, track.mute, theme,
                                                     dock_edit(EditCommand::ToggleTrackMute{i})),
                                         mini_button("S", 30.f, track.solo, theme,
                                                     dock_edit(EditCommand::ToggleTrackSolo{i})))));
  // One palette serves both sliders, so volume and pan look alike.
  const slider::SliderPalette palette = dock_slider_palette(theme);
  // The slider reports the movement since its previous event, which the command adds.
  rows.push_back(
      slider::slider_view<Msg>("vol", track.volume, 0.f, 1.5f, palette, [i](float delta) {
        // The index is captured by value because the slider calls this long after the function has
        // returned. Dragging from 0.8 to 0.9 sends a delta near 0.1, not the new volume.
        return dock_edit(EditCommand::AdjustTrackVolume{.delta = delta, .track = i});
      }));
  // Pan runs from -1 to 1 with 0 in the middle and is sent as a delta, just like the volume.
  rows.push_back(slider::slider_view<Msg>("pan", track.pan, -1.f, 1.f, palette, [i](float delta) {
    return dock_edit(EditCommand::AdjustTrackPan{.delta = delta, .track = i});
  }));
  // An empty row separates this track from the next; it is the fourth row that track_list reserves
  // for.
  rows.push_back(text_row("", theme));
}

MsgView right_body(const appmodel::Model& model, const vistral_theme::Theme& theme,
                   std::string_view search) {
  const std::optional<std::uint64_t> open = model.sidebar_der.open_tooth;
  // With the drawer closed there is still a body to return, only without rows.
  if (!open) return panel_column({});
  // The tooth is stored as a plain number, so each case casts its enum value. A new panel needs
  // its enum value, a case here and, to be reachable from the rail, an entry in kRail.
  switch (*open) {
    case static_cast<std::uint64_t>(DockItem::Pistas):
      // The only panel that uses the search text; the others ignore it.
      return panel_column(track_list(model, theme, search));
    case static_cast<std::uint64_t>(DockItem::Instrumento):
      return panel_column(instrument_panel(model, theme));
    case static_cast<std::uint64_t>(DockItem::Efectos):
      return panel_column(effects_panel(model, theme));
    case static_cast<std::uint64_t>(DockItem::Tonalidad):
      return panel_column(key_panel(model, theme));
    case static_cast<std::uint64_t>(DockItem::Automacion):
      return panel_column(automation_panel(model, theme));
    // The stored number could match no known panel; it then shows an empty column instead of
    // failing.
    default:
      return panel_column({});
  }
}

// Builds the whole dock from the model on each call: teeth, body of the open panel, message
// adapter and highlight. The open tooth and the search text live in the model, so nothing is
// remembered here.
MsgView right_sidebar(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const rag_sidebar::RagSidebarState& state = model.sidebar_der;
  rag_sidebar::RagSidebarView view;
  view.teeth.reserve(kRail.size());
  for (const Tooth& t : kRail)
    view.teeth.emplace_back(static_cast<std::uint64_t>(t.item), t.label, tooth_icon(t.icon));
  // The sidebar is not typed on the application's messages, so the body is handed over as its
  // untyped core.
  view.body = std::move(right_body(model, theme, state.query)).take_core();
  view.on_msg = as_sidebar_right();
  // A constant time, so the pulse does not advance from one redraw to the next.
  view.pulse_time = 0.0;
  view.rail_width = kDockRailWidth;
  view.attention = options_highlight(model);
  return rag_sidebar::rag_sidebar_view<Msg>(state, std::move(view), 1,
                                            rag_sidebar::RagSidebarPalette::from_theme(theme));
}

}  // namespace korin_app_vistral::chrome
