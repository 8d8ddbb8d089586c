// The project sidebar: its teeth, its drawer of versions and tracks, and its layout-options popup.
#include "korin_app_vistral/proyecto.hpp"

#include <string>
#include <utility>

#include "button/button.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/unicode/text.hpp"
#include "rag_sidebar/unified.hpp"
#include "view_common.hpp"

namespace korin_app_vistral::proyecto {

namespace {

namespace lay = plat::layout;
namespace vc = vistral_compositor;
namespace ids = loqen_localize::korin_ids;
using EditCommand = korin_editor_core::EditCommand;
using msg::Msg;
using rag_sidebar::RagSidebarMsg;

constexpr float kCardWidth = 238.f;  // the options card, whose left edge lines up with the drawer's
// The card's left edge is never placed further left than this, even when the drawer is narrow.
constexpr float kCardMinLeft = 50.f;

// Wraps an editor command as a message; the score changes only when the update handles it.
Msg edit(EditCommand::Kind command) {
  return Msg(Msg::Edit{EditCommand{std::move(command)}});
}

button::ButtonPalette palette(vc::Color bg, vc::Color bg_hover, vc::Color fg) {
  return {.bg = bg, .bg_hover = bg_hover, .fg = fg, .radius = 5.0};
}

MsgView styled(std::string_view label, const button::ButtonPalette& colours, Msg on_click) {
  return button::button_styled<Msg>(label, button::button_default_style(), vc::TextAlign::Center,
                                    colours, std::move(on_click));
}

MsgView hint(const vistral_theme::Theme& theme) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(16.f)})
      .align_items(lay::AlignItems::Center)
      .child(MsgView()
                 .text_aligned(loqen_localize::t(ids::track_hint), 10.f, theme.fg_muted,
                               vc::TextAlign::Start)
                 .size({lay::pct(0.f), lay::auto_length})
                 .flex_grow(1.f)
                 .flex_shrink(1.f));
}

// i is the track's index in the score, not its place among the filtered rows. The messages and the
// animation key both depend on this.
MsgView track_row(const korin_core::Track& track, std::size_t i, bool active,
                  const vistral_theme::Theme& theme) {
  const std::string label = (active ? "\u25b6 " : "  ") + track.name;
  const button::ButtonPalette colours =
      palette(active ? theme.bg_selected : theme.bg_button, theme.bg_button_hover, theme.fg_text);
  // The name takes the width left by the two fixed 46 px checks.
  MsgView name = screens::node()
                     .size({lay::pct(0.f), lay::px(26.f)})
                     .flex_grow(1.f)
                     .flex_shrink(1.f)
                     .flex_basis(lay::auto_length)
                     .child(styled(label, colours, Msg(Msg::SelectTrack{i})));
  return screens::node()
      .size({lay::pct(100.f), lay::px(28.f)})
      .gap({lay::px(3.f), lay::px(0.f)})
      .align_items(lay::AlignItems::Center)
      .animated_enter(kTrackRowEnterKey + i, kTrackRowEnter)
      .children(
          vc::views(check("ver", track.visible, theme, edit(EditCommand::ToggleTrackVisible{i})),
                    check("mute", track.mute, theme, edit(EditCommand::ToggleTrackMute{i})),
                    std::move(name)));
}

// Lists versions and then tracks, each under a header that opens or closes it. The active project
// index must be valid, since it is used unchecked when the versions are open; left_sidebar tests
// it before calling.
MsgView drawer_body(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  // Normalised once here because passes lowers only the text it searches. The same query filters
  // both versions and tracks.
  const std::string query = normalise_query(model.sidebar_izq.query);
  const korin_editor_core::EditorState& editor = model.editor;

  vc::Views<Msg> kids;
  // Six more than the tracks: two headers, the save button, the version graph, the hint and the
  // new-track button.
  kids.reserve(editor.score.tracks.size() + 6);
  kids.push_back(
      section_header("Versiones", model.versions_open, Msg(Msg::ToggleVersionsSection{}), theme));
  if (model.versions_open) {
    kids.push_back(
        full_button(loqen_localize::t(ids::save_version), theme, Msg(Msg::SealVersion{})));
    kids.push_back(version_graph(model.proyectos[model.active_proyecto], query, theme));
  }
  kids.push_back(
      section_header("Pistas", model.tracks_open, Msg(Msg::ToggleTracksSection{}), theme));
  if (model.tracks_open) {
    kids.push_back(hint(theme));
    // Filtered tracks are skipped without renumbering, so a row's buttons still act on the right
    // track while a query is set.
    for (std::size_t i = 0; i < editor.score.tracks.size(); ++i) {
      const korin_core::Track& track = editor.score.tracks[i];
      if (passes(track.name, query))
        kids.push_back(track_row(track, i, i == editor.active_track, theme));
    }
    kids.push_back(
        full_button(loqen_localize::t(ids::new_track), theme, edit(EditCommand::AddTrack{})));
  }
  return screens::node()
      .flex_direction(lay::FlexDirection::Column)
      .size({lay::pct(100.f), lay::pct(100.f)})
      .padding(lay::px(8.f))
      .gap({lay::px(0.f), lay::px(4.f)})
      .flex_shrink(1.f)
      .children(std::move(kids));
}

// Every widget event as `SidebarLeft`.
vc::MsgMaker<RagSidebarMsg> as_sidebar_left() {
  // Used by the options card, where no event needs the special case that teeth_as_projects makes.
  return vc::MsgMaker<RagSidebarMsg>(
      [](RagSidebarMsg m) { return vc::MsgBox::of(Msg(Msg::SidebarLeft{std::move(m)})); });
}

// The same, but a tooth's click selects its project: the update then points the drawer at it.
vc::MsgMaker<RagSidebarMsg> teeth_as_projects() {
  return vc::MsgMaker<RagSidebarMsg>([](RagSidebarMsg m) {
    // The tooth's id is the project's index that left_sidebar gave it, so it converts straight
    // into SelectProject. The other events are passed on unchanged.
    if (const auto* tooth = std::get_if<rag_sidebar::msg::SelectTooth>(&m))
      return vc::MsgBox::of(Msg(Msg::SelectProject{static_cast<std::size_t>(tooth->id)}));
    return vc::MsgBox::of(Msg(Msg::SidebarLeft{std::move(m)}));
  });
}

rag_sidebar::IconPainter glyph_icon(std::string glyph) {
  // The closure owns the glyph, because the widget calls it later, with the size and colour it
  // wants, when the caller's string may be gone.
  return rag_sidebar::IconPainter([glyph = std::move(glyph)](float size, vc::Color colour) {
    return vc::ViewCore()
        .flex_direction(lay::FlexDirection::Row)
        .size({lay::px(size), lay::px(size)})
        .flex_shrink(1.f)
        .align_items(lay::AlignItems::Center)
        .justify_content(lay::AlignContent::Center)
        .child(vc::ViewCore().text(glyph, 14.f, colour));
  });
}

}  // namespace

// The character shown on a project's tooth: the first of its name in upper case, or its number
// counted from 1 when the name is empty. An unnamed project at index 2 shows "3".
std::string tooth_glyph(std::string_view name, std::size_t index) {
  if (name.empty()) return std::to_string(index + 1);
  const auto first = plat::unicode::first_scalar(name);
  // An ill-formed start reads as one replacement character.
  if (!first) return "\uFFFD";
  // The cut is made by the first character's length in bytes, so "ñandú" yields the two bytes of
  // "ñ" and not half of it.
  return plat::unicode::to_upper(name.substr(0, first->length));
}

// Trimming first means that a query of blanks becomes empty, and an empty query lets everything
// through.
std::string normalise_query(std::string_view query) {
  return plat::unicode::to_lower(plat::unicode::trim_white_space(query));
}

// The query must come from normalise_query: only the text is lowered here, so "Bajo" as a query
// would not find a track named "Bajo", while "bajo" does.
bool passes(std::string_view text, std::string_view query) {
  return query.empty() || plat::unicode::to_lower(text).contains(query);
}

// The arrow only reflects the open flag; the click sends the caller's message, and the update
// decides the new state.
MsgView section_header(std::string_view title, bool open, Msg on_click,
                       const vistral_theme::Theme& theme) {
  const std::string label = std::string(open ? "\u25be " : "\u25b8 ").append(title);
  return screens::node()
      .size({lay::pct(100.f), lay::px(26.f)})
      .margin_top(lay::px(6.f))
      .child(styled(label, palette(theme.bg_panel_alt, theme.bg_button_hover, theme.fg_text),
                    std::move(on_click)));
}

MsgView full_button(std::string_view text, const vistral_theme::Theme& theme, Msg on_click) {
  return screens::node()
      .size({lay::pct(100.f), lay::px(28.f)})
      .child(button::button_view<Msg>(
          text, palette(theme.bg_button, theme.bg_button_hover, theme.fg_text),
          std::move(on_click)));
}

// When on, the hover colour equals the normal one, so a checked box does not change under the
// pointer; the tick is put in front of the label.
MsgView check(std::string_view label, bool on, const vistral_theme::Theme& theme, Msg on_click) {
  const std::string text = on ? std::string("\u2713").append(label) : std::string(label);
  const button::ButtonPalette colours =
      on ? palette(theme.accent, theme.accent, theme.bg_app)
         : palette(theme.bg_button, theme.bg_button_hover, theme.fg_muted);
  return screens::node()
      .size({lay::px(46.f), lay::px(24.f)})
      .child(styled(text, colours, std::move(on_click)));
}

// Fills a view description from the model and hands it to the sidebar widget: teeth, drawer body,
// bottom chip and message mapping.
MsgView left_sidebar(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const rag_sidebar::RagSidebarState& state = model.sidebar_izq;
  rag_sidebar::RagSidebarView view;
  view.teeth.reserve(model.proyectos.size());
  for (std::size_t i = 0; i < model.proyectos.size(); ++i) {
    const std::string& nombre = model.proyectos[i].nombre;
    // The index doubles as the tooth's id, which teeth_as_projects later reads back as the project
    // to select.
    view.teeth.emplace_back(i, nombre, glyph_icon(tooth_glyph(nombre, i)));
  }
  // The bounds test comes first because drawer_body indexes the project list. Without a valid
  // active project the drawer gets an empty panel of full size.
  view.body =
      model.active_proyecto < model.proyectos.size()
          ? std::move(drawer_body(model, theme)).take_core()
          : std::move(screens::node().size({lay::pct(100.f), lay::pct(100.f)}).flex_shrink(1.f))
                .take_core();
  view.bottom_chip = rag_sidebar::RagChip{.text = "\uff0b",
                                          .label = loqen_localize::t(ids::open_new_project),
                                          .message = vc::MsgBox::of(Msg(Msg::NewProject{}))};
  view.on_msg = teeth_as_projects();
  view.pulse_time = 0.0;
  view.rail_width = kRailWidth;
  // Tests the raw query, so one made only of blanks raises attention although it filters nothing.
  view.attention = !state.query.empty();
  return rag_sidebar::rag_sidebar_view<Msg>(state, std::move(view), 0,
                                            rag_sidebar::RagSidebarPalette::from_theme(theme));
}

// Returns nothing while the options are closed. The message given to the popup is the widget's own
// ToggleOptions, so the open flag is changed through the same path as other sidebar events.
std::optional<MsgView> left_multiselect_overlay(const appmodel::Model& model,
                                                const vistral_theme::Theme& theme, float top) {
  const rag_sidebar::RagSidebarState& state = model.sidebar_izq;
  if (!state.options_open) return std::nullopt;
  MsgView card = rag_sidebar::rag_multiselect_view<Msg>(
      state, {.rail = true, .space = true, .hide = true, .teeth = true, .background = false},
      as_sidebar_left(), rag_sidebar::RagSidebarPalette::from_theme(theme));
  // A width that is not a number fails the comparison and leaves the card at the minimum.
  const float wanted = state.width + kRailWidth - kCardWidth;
  // Puts the card's right edge at the drawer's width plus the rail: a sum of 320 gives a left of
  // 82, while 260 would give 22 and is raised to 50.
  const float left = wanted > kCardMinLeft ? wanted : kCardMinLeft;
  return screens::popup_over_backdrop(std::move(card), top, left,
                                      Msg(Msg::SidebarLeft{rag_sidebar::msg::ToggleOptions{}}));
}

}  // namespace korin_app_vistral::proyecto
