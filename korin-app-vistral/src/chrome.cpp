// The toolbar: one-click access to the workspace's main actions, rebuilt from the model on every
// redraw. It keeps no state; what shows pressed is read from the model each frame.
#include <string>
#include <utility>
#include <vector>

#include "korin_app_vistral/screens.hpp"
#include "korin_editor_core/snap.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "toolbar/toolbar.hpp"
#include "vistral_icons/icon_view.hpp"

namespace korin_app_vistral::chrome {

namespace {

using Icon = vistral_icons::Icon;
using Item = toolbar::ToolbarItem<msg::Msg>;
using Group = toolbar::ToolbarGroup<msg::Msg>;
using C = korin_editor_core::EditCommand;

// Wraps an editor command as an application message, so toolbar edits arrive as the same message
// kind that the dock's controls send.
msg::Msg edit(C::Kind command) {
  return msg::Msg(msg::Msg::Edit{C{std::move(command)}});
}

Item item(Icon icon, msg::Msg message, bool pressed = false) {
  Item it(tb(icon), std::move(message));
  // The pressed look is set from the caller's flag at build time; a click only sends the message
  // and changes nothing here.
  it.active = pressed;
  return it;
}

Item labelled(Icon icon, std::string_view label, msg::Msg message, bool pressed = false) {
  return item(icon, std::move(message), pressed).with_label(label);
}

// The voice group needs a clip with something in it: an empty take has nothing to correct.
bool active_clip_has_samples(const appmodel::Model& model) {
  const auto& tracks = model.editor.score.tracks;
  const std::size_t active = model.editor.active_track;
  // The index is checked first, because the active track can lie past the end, for instance when
  // the score has no tracks. The order of these tests keeps each access valid.
  return active < tracks.size() && tracks[active].audio && !tracks[active].audio->samples.empty();
}

// Groups appear on the bar in the order they are pushed. Two of them are conditional, so the
// position of a later group is not fixed.
std::vector<Group> groups_of(const appmodel::Model& model) {
  namespace ids = loqen_localize::korin_ids;
  using M = msg::Msg;
  const auto& editor = model.editor;
  const auto& tracks = editor.score.tracks;
  // Guards the two reads below: with no valid active track, mute and solo both show as not
  // pressed.
  const bool has_active = editor.active_track < tracks.size();
  const bool muted = has_active && tracks[editor.active_track].mute;
  const bool solo = has_active && tracks[editor.active_track].solo;

  std::vector<Group> groups;
  // Pressed states come from two sources here: the screen number for the home and chord items, and
  // the presence of an optional panel state for the others. Genesis passes no flag, so it never
  // shows pressed.
  groups.push_back({{
      labelled(Icon::home, "inicio", M(M::GoHome{}), model.screen == 0),
      labelled(Icon::sparkle, loqen_localize::t(ids::genesis), M(M::GenesisOpen{})),
      labelled(Icon::equalizer, "escuchar", M(M::EscuchaOpen{}), model.escucha.has_value()),
      labelled(Icon::mic, "voz", M(M::VoiceRecordToggle{}), model.voz.has_value()),
      labelled(Icon::refresh, "estilo", M(M::EstiloOpen{}), model.estilo.has_value()),
      labelled(Icon::table, "acordes", M(M::ToggleAcordes{}), model.screen == 3),
  }});
  // The way back to the track overview and the record button exist only on this screen; on the
  // others the whole group is left out.
  if (model.screen == 2) {
    groups.push_back({{
        labelled(Icon::chevron_left, "pistas", M(M::ShowOverview{})),
        labelled(Icon::record, "grab", M(M::RecordToggle{}), model.recording.has_value()),
    }});
  }
  // Play and stop are one item with one message. Icon, label and pressed state all read the same
  // flag, so they change together. The grid item's label is the current snap, and a click moves on
  // to the next one.
  groups.push_back({{
      labelled(model.playing ? Icon::stop : Icon::play, model.playing ? "stop" : "play",
               M(M::PlayToggle{}), model.playing),
      labelled(Icon::skip_forward, "count-in", M(M::PlayCountIn{})),
      item(Icon::bell, M(M::ToggleMetronome{}), editor.metronome.has_value()),
      item(Icon::repeat, M(M::ToggleLoop{}), editor.loop_region.has_value()),
      labelled(Icon::grid, korin_editor_core::snap_name(editor.snap), M(M::CycleSnap{})),
  }});
  groups.push_back({{
      item(Icon::rewind, M(M::Undo{})),
      item(Icon::fast_forward, M(M::Redo{})),
      item(Icon::columns, edit(C::DuplicateSelected{})),
      item(Icon::trash, edit(C::DeleteSelected{})),
  }});
  // These commands carry no track number: they act on whichever track is active when they are
  // handled, unlike the dock's rows, which name their track.
  groups.push_back({{
      labelled(Icon::plus, "pista", edit(C::AddTrack{})),
      item(Icon::volume_mute, edit(C::ToggleActiveMute{}), muted),
      item(Icon::volume, edit(C::ToggleActiveSolo{}), solo),
  }});
  groups.push_back({{
      item(Icon::save, M(M::Save{})),
      labelled(Icon::folder_open, loqen_localize::t(ids::open_wav), M(M::WavImportOpen{})),
      labelled(Icon::file_text, "mid", M(M::ExportMidi{})),
      labelled(Icon::music, "wav", M(M::ExportWav{})),
  }});
  // The octave items send the same message as the single steps, with 12 in place of 1. Every delta
  // is a relative step, so repeated clicks send it again rather than setting an absolute value.
  if (active_clip_has_samples(model)) {
    // The minus signs are U+2212, as the other signed labels of the workspace.
    groups.push_back({{
        labelled(Icon::chevron_down, "\u22121", M(M::VoicePitch{.delta = -1.f})),
        labelled(Icon::chevron_up, "+1", M(M::VoicePitch{.delta = 1.f})),
        labelled(Icon::chevron_down, "\u2212oct", M(M::VoicePitch{.delta = -12.f})),
        labelled(Icon::chevron_up, "+oct", M(M::VoicePitch{.delta = 12.f})),
        labelled(Icon::user, "form\u2212", M(M::VoiceFormant{.delta = -1.f})),
        labelled(Icon::user, "form+", M(M::VoiceFormant{.delta = 1.f})),
        labelled(Icon::sparkle, "suave", M(M::VoiceTune{.hard = false})),
        labelled(Icon::sparkle, "duro", M(M::VoiceTune{.hard = true})),
        labelled(Icon::refresh, "orig", M(M::VoiceRestoreOriginal{})),
    }});
  }
  return groups;
}

}  // namespace

// Returns a painter that keeps only the icon. The colour arrives when the item is drawn, so the
// same painter serves the normal, hovered and pressed looks.
toolbar::ToolbarItem<msg::Msg>::Icon tb(vistral_icons::Icon icon) {
  return [icon](float /*size*/, vistral_compositor::Color colour) {
    return vistral_icons::icon_view<msg::Msg>(icon, colour, 2.0f);
  };
}

MsgView toolbar_bar(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  // The palette is built from the theme on each call, so a theme change shows on the next redraw.
  const toolbar::ToolbarPalette palette{.bg = theme.bg_panel_alt,
                                        .hover = theme.bg_row_hover,
                                        .active_bg = theme.bg_selected,
                                        .fg = theme.fg_muted,
                                        .fg_active = theme.accent,
                                        .fg_disabled = theme.fg_placeholder,
                                        .separator = theme.border};
  // No width recorder: every item is shown, none is dropped into an overflow.
  using NoHover = msg::Msg (*)(std::optional<std::uint64_t>);
  // The function pointer type is there only to give the empty optional a concrete type; no hover
  // message is ever made.
  return toolbar::toolbar_view_ext<msg::Msg>(groups_of(model), palette, std::nullopt,
                                             std::optional<NoHover>());
}

}  // namespace korin_app_vistral::chrome
