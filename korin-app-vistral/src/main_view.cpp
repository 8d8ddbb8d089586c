// The window's main tree: the menubar row, the toolbar row (not on home) and the content of the
// current screen, which slides in whenever its animation key changes.
#include "korin_app_vistral/main_view.hpp"

#include <algorithm>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/korin.hpp"
#include "korin_app_vistral/menus.hpp"
#include "korin_core/score.hpp"
#include "korin_editor_core/describe.hpp"
#include "korin_editor_core/snap.hpp"
#include "plat/vector/geometry.hpp"

namespace korin_app_vistral {

namespace main_view {

namespace {

// The track editor shows the waveform editor when the active track exists and is drawn as a wave.
bool on_wave_track(const appmodel::Model& model) {
  const auto& tracks = model.editor.score.tracks;
  const std::size_t active = model.editor.active_track;
  // The bounds check comes first because active_track may point past the end, as with a score that
  // has no tracks.
  return active < tracks.size() && tracks[active].view == korin_core::TrackView::Onda;
}

}  // namespace

// The key names what the content area shows: a base for the screen plus the active project. The
// bases lie a million apart, so two screens keep distinct keys while active_proyecto stays below
// that. On screen 2 with a wave track and project 3 the key is 2'000'003.
std::uint64_t animation_key(const appmodel::Model& model) {
  std::uint64_t base = 0;
  // Recording leaves the base at 0 whatever the screen is, so starting or stopping it on the track
  // editor changes the key.
  if (!model.recording) {
    switch (model.screen) {
      case 0:
        base = 5'000'000;
        break;
      case 1:
        base = 1'000'000;
        break;
      case 2:
        base = on_wave_track(model) ? 2'000'000 : 3'000'000;
        break;
      case 3:
        base = 4'000'000;
        break;
      default:
        base = 0;
        break;
    }
  }
  return base + model.active_proyecto;
}

// The view starts kEntryRise away on the vertical axis and eases to its place; the key is what
// ties the animation to one particular content.
vistral_compositor::AnimSpec entry_animation(std::uint64_t key) {
  vistral_compositor::AnimSpec spec;
  spec.enter_from = plat::vector::Affine::translate(0.0, static_cast<double>(kEntryRise));
  spec.duration = kEntryDuration;
  spec.curve = vistral_theme::motion::ease_out_cubic;
  spec.key = key;
  spec.enter = true;
  return spec;
}

// Collects everything the piano roll paints into one value, so the paint code needs no access to
// the model.
paint::RollSnapshot roll_snapshot(const appmodel::Model& model) {
  const korin_editor_core::EditorState& ed = model.editor;
  const korin_app::geometry::PitchRange rows =
      korin_app::geometry::pitch_range_with_offset(ed.score, model.pitch_offset);
  std::optional<float> playhead;
  // The playhead stays unset unless playback is on and a player exists; the second test also
  // guards the dereference.
  if (model.playing && model.player) playhead = model.player->position_seconds();
  // Designated initialisers must follow the declaration order of RollSnapshot, so a new field has
  // to be placed here accordingly. The loop's end goes into visible_beats, with 0 standing in when
  // there is no loop region.
  return {
      .selection = ed.selected,
      .score = ed.score,
      .source = model.source,
      .engine = model.engine,
      .status = model.status,
      .key_text = korin_editor_core::describe::describe_key(ed.score.key),
      .key = ed.score.key,
      .playhead_seconds = playhead,
      .snap_name = std::string(korin_editor_core::snap_name(ed.snap)),
      .active_track = ed.active_track,
      .undo_count = ed.undo_stack.size(),
      .loop_region = ed.loop_region,
      .play_bpm = model.play_bpm,
      .visible_beats =
          korin_app::geometry::visible_beats(ed.score, ed.loop_region ? ed.loop_region->end : 0.f),
      .playing = model.playing,
      .metronome = ed.metronome.has_value(),
      .snap_to_key = ed.snap_to_key,
      .pitch_lo = rows.lo,
      .pitch_hi = rows.hi,
  };
}

// Absolute position takes the child out of the row's flow, so it covers its neighbours instead of
// pushing them.
MsgView float_overlay(MsgView child, bool left) {
  namespace lay = plat::layout;
  const lay::LengthOrAuto edge = lay::px(0.f);
  // Only one side is pinned and the other is left automatic, so the width comes from the child
  // while the height fills the parent.
  return MsgView()
      .position(lay::Position::Absolute)
      .inset({.top = edge,
              .right = left ? lay::auto_length : edge,
              .bottom = edge,
              .left = left ? edge : lay::auto_length})
      .size({lay::auto_length, lay::pct(100.f)})
      .flex_direction(lay::FlexDirection::Row)
      .child(std::move(child));
}

// Lists up to four projects from the end of the model's list backwards. Each entry carries the
// project's index in model.proyectos, not its place in this short list: six projects give 5, 4, 3,
// 2.
inicio::Recent recent_projects(const appmodel::Model& model) {
  inicio::Recent recent;
  const std::size_t n = model.proyectos.size();
  // The counter runs one above the index, so the unsigned value stops at 0 without wrapping, and
  // an empty list yields nothing.
  for (std::size_t i = n; i > 0 && recent.size() < 4; --i)
    recent.emplace_back(i - 1, model.proyectos[i - 1].nombre);
  return recent;
}

}  // namespace main_view

namespace {

namespace lay = plat::layout;

// Picks the body for the current screen. The choice for screen 2 must stay in step with
// animation_key, or a swap of editors would happen without its entry animation.
MsgView content_of(const appmodel::Model& model, const vistral_theme::Theme& theme,
                   paint::RollSnapshot snapshot) {
  switch (model.screen) {
    case 0: {
      inicio::Voice voice;
      // Without an active voice take the value stays empty, and the home screen is still drawn.
      if (model.voz) voice = std::pair(model.voz->level, model.voz->seconds);
      return inicio::view(model.inicio, theme, voice, main_view::recent_projects(model));
    }
    case 1:
      return overview::body(model, theme);
    case 2:
      // Recording is tested before the wave track, so it replaces either editor; the roll is what
      // remains, and the one body that uses the snapshot.
      if (model.recording) return record::body(model, theme);
      if (main_view::on_wave_track(model)) return waveedit::body(model, theme);
      return roll::area(model, theme, std::move(snapshot));
    case 3:
      return acordes::body(model.acordes, theme, model.playing);
    default:
      return screens::stub_body(theme);
  }
}

}  // namespace

vistral_ui::View<msg::Msg> Korin::view(const State& model) {
  const vistral_theme::Theme theme = model.theme;
  const std::uint64_t key = main_view::animation_key(model);
  paint::RollSnapshot snapshot = main_view::roll_snapshot(model);

  const app_bus::menu::AppMenu menu = menus::app_menu();
  MsgView menubar_row = menubar::titles_row<msg::Msg>(menus::menubar_spec(menu, model), false);
  MsgView toolbar_row = chrome::toolbar_bar(model, theme);
  // The animation is attached to the content alone, so the menubar and toolbar stay still while a
  // screen slides in.
  MsgView content =
      content_of(model, theme, std::move(snapshot)).animation(main_view::entry_animation(key));

  // The order of the pushes is the order from top to bottom in the column below.
  vistral_compositor::Views<msg::Msg> rows;
  rows.push_back(std::move(menubar_row));
  if (model.screen != 0) rows.push_back(std::move(toolbar_row));
  rows.push_back(std::move(content));
  return MsgView()
      .size({lay::pct(100.f), lay::pct(100.f)})
      .flex_direction(lay::FlexDirection::Column)
      .fill(theme.bg_app)
      .children(std::move(rows));
}

}  // namespace korin_app_vistral
