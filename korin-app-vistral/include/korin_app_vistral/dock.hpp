// The right dock: a rail of four teeth (instrument, effects, key, automation) whose drawer shows
// the chosen panel, a track list panel with mute, solo, volume and pan, and the row builders the
// panels share. Rebuilt from the model on every redraw; every control only sends a message.
// `right_sidebar` and `right_multiselect_overlay` are declared with the other screens
// (screens.hpp).
//
//   MsgView dock = chrome::right_sidebar(model, theme);
//   MsgView body = chrome::right_body(model, theme, model.sidebar_der.query);
//   chrome::track_matches("Bajo", "BA");  // true
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korin_app_vistral/screens.hpp"
#include "slider/slider.hpp"

namespace korin_app_vistral::chrome {

// The panel a drawer of the dock shows; the right sidebar's open drawer id holds one of these.
enum class DockItem : std::uint8_t {
  Pistas = 0,
  Instrumento = 1,
  Efectos = 2,
  Tonalidad = 3,
  Automacion = 4
};

inline constexpr float kDockRailWidth = 46.f;

// The sidebar widget of the dock, on `Model::sidebar_der`; its events arrive as `SidebarRight`.
// (Declared in screens.hpp: MsgView right_sidebar(const Model&, const Theme&).)

// The drawer body for the open drawer id: an empty panel column while closed or for an id past
// `DockItem::Automacion`.
MsgView right_body(const appmodel::Model& model, const vistral_theme::Theme& theme,
                   std::string_view search);

// Whether the track list shows a track: every name for an empty search, else the name holding
// the search, both lower-cased by full case mapping in the root locale.
bool track_matches(std::string_view name, std::string_view search);

// The drawer's layout-options icon lights up while the trimmed search lists a track of the track
// list.
bool options_highlight(const appmodel::Model& model);

// `Msg::Edit` of the command.
msg::Msg dock_edit(korin_editor_core::EditCommand::Kind command);

// Shared rows of the panels.
MsgView text_row(std::string_view text, const vistral_theme::Theme& theme);
MsgView section_label(std::string_view text, const vistral_theme::Theme& theme);
MsgView mini_button(std::string_view label, float width, bool pressed,
                    const vistral_theme::Theme& theme, msg::Msg on_click);
// Takes an equal share of the free width of the row it stands in.
MsgView mini_full_button(std::string_view label, const vistral_theme::Theme& theme,
                         msg::Msg on_click);
// A `mini_full_button` standing alone in a panel's column: the column's width, 30 px high. (In a
// column the grow factor would stretch its height and leave it 0 wide.)
MsgView mini_wide_button(std::string_view label, const vistral_theme::Theme& theme,
                         msg::Msg on_click);
// A 30 px row of buttons, 6 px apart.
MsgView button_row(vistral_compositor::Views<msg::Msg> buttons);
MsgView switch_row(std::string_view label, bool on, msg::Msg on_click,
                   const vistral_theme::Theme& theme);
// The dock's sliders: the widget's default sizes in the theme's colours.
slider::SliderPalette dock_slider_palette(const vistral_theme::Theme& theme);

// The rows of track i in the track list: name, M and S; "vol"; "pan"; an empty spacer row.
void mixer_rows(const korin_core::Track& track, std::size_t i, bool active,
                const vistral_theme::Theme& theme, vistral_compositor::Views<msg::Msg>& rows);

// The four rail panels' rows, top to bottom.
vistral_compositor::Views<msg::Msg> instrument_panel(const appmodel::Model& model,
                                                     const vistral_theme::Theme& theme);
vistral_compositor::Views<msg::Msg> effects_panel(const appmodel::Model& model,
                                                  const vistral_theme::Theme& theme);
vistral_compositor::Views<msg::Msg> key_panel(const appmodel::Model& model,
                                              const vistral_theme::Theme& theme);
vistral_compositor::Views<msg::Msg> automation_panel(const appmodel::Model& model,
                                                     const vistral_theme::Theme& theme);

// The General MIDI family of a program, by program / 8; "?" from 128 on.
std::string_view gm_family(unsigned program);
// The index of the option nearest `value`, walking in order: a later option is taken only when
// strictly nearer, so a tie keeps the earlier one. 0 for an empty list.
std::size_t nearest_option(const std::vector<float>& options, float value);

}  // namespace korin_app_vistral::chrome
