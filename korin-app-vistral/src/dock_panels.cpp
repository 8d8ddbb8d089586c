// The four panels the dock's rail opens: the active track's instrument, the master effects, the
// key and snapping (with the voice of an audio track) and automation.
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "korin_app_vistral/dock.hpp"
#include "korin_editor_core/describe.hpp"
#include "korin_editor_core/snap.hpp"
#include "korin_genesis/instrument.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "segmented/segmented.hpp"

namespace korin_app_vistral::chrome {

namespace {

namespace vc = vistral_compositor;
namespace ids = loqen_localize::korin_ids;
using EditCommand = korin_editor_core::EditCommand;
using korin_editor_core::SnapMode;
using msg::Msg;
using Rows = vc::Views<Msg>;

// Holds one name per block of eight consecutive program numbers, so the position is program / 8
// and sixteen names cover 0 to 127. Program 33 gives 33 / 8 = 4, "Bass". Reordering the list would
// mislabel the programs.
constexpr std::array<const char*, 16> kFamilies = {
    "Piano",         "Chromatic Perc.", "Organ",      "Guitar",       "Bass",       "Strings",
    "Ensemble",      "Brass",           "Reed",       "Pipe",         "Synth Lead", "Synth Pad",
    "Synth Effects", "Ethnic",          "Percussive", "Sound Effects"};

// In the order of `EditCommand::SetDelayTime`'s and `SetReverbRoom`'s index.
const std::vector<std::string> kDelayNames = {"1/8", "1/4", "1/4\u00b7", "1/8\u00b7", "1/16"};
// Runs parallel to kDelayNames: entry i is the length in beats of label i, with a quarter note as
// one beat, so the dotted quarter at index 2 is 1.5. The two lists must change together. The
// values are not sorted, which is fine because nearest_option scans the whole list.
const std::vector<float> kDelayBeats = {0.5f, 1.f, 1.5f, 0.75f, 0.25f};
const std::vector<std::string> kReverbNames = {"cuarto", "sala", "catedral"};
// Runs parallel to kReverbNames, so both lists need the same length and order.
const std::vector<float> kReverbRooms = {0.25f, 0.5f, 0.85f};

// Returns null when the active index lies past the tracks, which includes a score with no tracks,
// so callers must test the result. The pointer refers into the model's own vector and is good only
// while that vector is unchanged.
const korin_core::Track* dock_active_track(const appmodel::Model& model) {
  const auto& tracks = model.editor.score.tracks;
  const std::size_t i = model.editor.active_track;
  return i < tracks.size() ? &tracks[i] : nullptr;
}

// Gives the delay, reverb and snap selectors one set of colours, so they look alike in the panels.
segmented::SegmentedPalette segments(const vistral_theme::Theme& theme) {
  return {.track = theme.bg_button,
          .selected = theme.bg_panel,
          .selected_text = theme.fg_text,
          .text = theme.fg_muted,
          .hover = theme.bg_row_hover};
}

// A missing lane and a lane without points both count as 0.
std::size_t lane_points(const std::optional<korin_core::AutomationLane>& lane) {
  return lane ? lane->points.size() : 0;
}

}  // namespace

// The bound keeps the index inside the sixteen families: 127 / 8 = 15 is the last one, and 128 or
// more gives "?" instead of reading past the array.
std::string_view gm_family(unsigned program) {
  return program < 128 ? kFamilies[program / 8] : "?";
}

// Finds the position of the option closest to a value that need not match any of them. The
// comparison is strict, so on a tie the earlier option wins, and a NaN value never compares as
// smaller and gives 0. With the delay list, 0.9 is 0.4 away from 0.5, then 0.1 away from 1, and
// neither 1.5 nor 0.75 comes closer, so the result is 1. An empty list also gives 0, which is then
// not a valid index.
std::size_t nearest_option(const std::vector<float>& options, float value) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < options.size(); ++i)
    if (std::abs(options[i] - value) < std::abs(options[best] - value)) best = i;
  return best;
}

// Draws two independent parts: the program of the loaded sf2 and the oscillator patch of the
// active track. With no active track the rows are still built, with an empty name and the default
// patch text.
Rows instrument_panel(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_core::Track* track = dock_active_track(model);
  Rows rows;
  rows.push_back(text_row("pista activa: " + (track ? track->name : std::string()), theme));
  // Without an sf2 there is no program to show or step, so two hint rows take the place of the
  // program controls.
  if (!model.sf2) {
    rows.push_back(text_row(loqen_localize::t(ids::no_sf2), theme));
    rows.push_back(text_row(loqen_localize::t(ids::sf2_hint), theme));
  } else {
    const auto& programs = model.sf2->track_programs;
    const std::size_t i = model.editor.active_track;
    // Tracks past the list play the renderer's default program.
    const unsigned program = i < programs.size() ? programs[i] : model.sf2->default_program;
    rows.push_back(section_label("Programa General MIDI", theme));
    rows.push_back(text_row(fmt::format("{} \u00b7 {}", program, gm_family(program)), theme));
    // The buttons send a relative step of one program, not the resulting number, and apply no
    // limit here.
    rows.push_back(button_row(
        vc::views(mini_button("\u2212", 40.f, false, theme, Msg(Msg::TrackProgramStep{-1})),
                  mini_button("+", 40.f, false, theme, Msg(Msg::TrackProgramStep{1})))));
  }
  rows.push_back(section_label("Instrumento IA (osciladores)", theme));
  // One arm of the conditional is a fresh empty optional, so the result is a temporary rather than
  // the track's own member. Binding it to a const reference keeps it alive until the function
  // returns.
  const std::optional<korin_core::Patch>& patch =
      track ? track->instrument : std::optional<korin_core::Patch>();
  rows.push_back(
      text_row("actual: " + (patch ? patch->name : std::string("default (seno)")), theme));
  // A preset counts as pressed when the patch in use bears its name, so no separate selection is
  // stored. Without a patch the test is false and no preset is lit.
  const auto named = [&](std::string_view name) { return patch && patch->name == name; };
  // The pad preset's own patch name: the catalog's text may be another language's.
  const std::string pad = korin_genesis::pad().name;
  // The message carries only the number n; the label is just what is shown. Changing a label is
  // harmless, while changing a number selects another preset.
  const auto preset = [&](const char* label, std::uint8_t n, bool pressed) {
    return mini_button(label, 56.f, pressed, theme, Msg(Msg::InstrumentPreset{n}));
  };
  rows.push_back(
      button_row(vc::views(preset("lead", 0, named("Lead")), preset("pad", 1, named(pad)),
                           preset("bajo", 2, named("Bajo")))));
  // Number 5 is passed with a constant false, so this button never looks pressed, whatever the
  // patch is.
  rows.push_back(
      button_row(vc::views(preset("pluck", 3, named("Pluck")), preset("teclas", 4, named("Teclas")),
                           preset("limpiar", 5, false))));
  rows.push_back(
      mini_wide_button(loqen_localize::t(ids::describe_sound), theme, Msg(Msg::InstrOpen{})));
  return rows;
}

// Each effect is an optional in the score, and its presence is the state of the switch. The
// selector row is added only while the effect exists, which also guards the read of its value.
Rows effects_panel(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_core::Score& score = model.editor.score;
  const segmented::SegmentedPalette palette = segments(theme);
  Rows rows;
  rows.push_back(section_label("Delay", theme));
  rows.push_back(switch_row("Delay master", score.master_delay.has_value(),
                            dock_edit(EditCommand::ToggleDelay{}), theme));
  if (score.master_delay) {
    // The stored time may lie between the choices, so the nearest one is highlighted. A click
    // sends the position in the list, not the beats: choosing the dotted quarter sends 2.
    rows.push_back(segmented::segmented_view<Msg>(
        kDelayNames, nearest_option(kDelayBeats, score.master_delay->time_beats),
        [](std::uint64_t i) { return dock_edit(EditCommand::SetDelayTime{i}); }, palette));
  }
  rows.push_back(section_label("Reverb", theme));
  rows.push_back(switch_row("Reverb master", score.master_reverb.has_value(),
                            dock_edit(EditCommand::ToggleReverb{}), theme));
  if (score.master_reverb) {
    // Works like the delay selector: a stored room of 0.6 is 0.35, 0.1 and 0.25 away from the
    // three choices, so index 1, "sala", is lit.
    rows.push_back(segmented::segmented_view<Msg>(
        kReverbNames, nearest_option(kReverbRooms, score.master_reverb->room_size),
        [](std::uint64_t i) { return dock_edit(EditCommand::SetReverbRoom{i}); }, palette));
  }
  return rows;
}

// Key and snapping rows come first and do not depend on a track. The voice rows come last, so a
// track without audio simply ends the panel early.
Rows key_panel(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_editor_core::EditorState& editor = model.editor;
  Rows rows;
  rows.push_back(section_label("Tonalidad", theme));
  rows.push_back(
      text_row("actual: " + korin_editor_core::describe::describe_key(editor.score.key), theme));
  rows.push_back(button_row(vc::views(
      mini_full_button(loqen_localize::t(ids::root), theme, dock_edit(EditCommand::CycleKeyRoot{})),
      mini_full_button("Modo", theme, dock_edit(EditCommand::CycleKeyMode{})))));
  rows.push_back(switch_row(loqen_localize::t(ids::snap_key), editor.snap_to_key,
                            dock_edit(EditCommand::ToggleSnapToKey{}), theme));
  rows.push_back(section_label(loqen_localize::t(ids::snap_edit), theme));
  std::vector<std::string> snaps;
  snaps.reserve(korin_editor_core::kSnapModeCount);
  // Turns each number below the count into a mode, so the modes must be numbered from 0 without
  // gaps. The position in this list is the mode's value.
  for (int i = 0; i < korin_editor_core::kSnapModeCount; ++i)
    snaps.emplace_back(korin_editor_core::snap_name(static_cast<SnapMode>(i)));
  // Relies on that same numbering both ways: the current mode is cast to the highlighted position,
  // and a clicked position is cast back to a mode.
  rows.push_back(segmented::segmented_view<Msg>(
      snaps, static_cast<std::uint64_t>(editor.snap),
      [](std::uint64_t i) { return dock_edit(EditCommand::SetSnap{static_cast<SnapMode>(i)}); },
      segments(theme)));

  const korin_core::Track* track = dock_active_track(model);
  // Past this line both the track and its clip exist, which the dereference below needs.
  if (!track || !track->audio) return rows;
  const korin_core::AudioClip& clip = *track->audio;
  const slider::SliderPalette palette = dock_slider_palette(theme);
  rows.push_back(section_label("Voz", theme));
  // The plus flag prints a sign for positive values too: 1.5 shows as "+1.50".
  rows.push_back(text_row(fmt::format("tono {:+.2f} semitonos", clip.pitch_semitones), theme));
  // The slider is given the clip's current value, but its callback passes on a delta, so the
  // message holds a change and not a new pitch.
  rows.push_back(slider::slider_view<Msg>("tono", clip.pitch_semitones, -24.f, 24.f, palette,
                                          [](float delta) { return Msg(Msg::VoicePitch{delta}); }));
  rows.push_back(
      text_row(fmt::format("formante {:+.2f} semitonos", clip.formant_semitones), theme));
  rows.push_back(
      slider::slider_view<Msg>("formante", clip.formant_semitones, -12.f, 12.f, palette,
                               [](float delta) { return Msg(Msg::VoiceFormant{delta}); }));
  // Both buttons send the same message and differ only in its flag.
  rows.push_back(button_row(
      vc::views(mini_full_button("afinar suave", theme, Msg(Msg::VoiceTune{.hard = false})),
                mini_full_button("afinar duro", theme, Msg(Msg::VoiceTune{.hard = true})))));
  rows.push_back(mini_wide_button(loqen_localize::t(ids::to_original), theme,
                                  Msg(Msg::VoiceRestoreOriginal{})));
  return rows;
}

// Uses the track just to count points; the buttons are built even when there is no active track,
// and both counts then show 0.
Rows automation_panel(const appmodel::Model& model, const vistral_theme::Theme& theme) {
  const korin_core::Track* track = dock_active_track(model);
  Rows rows;
  // Prints the raw index, so the first track reads "#0". It is shown even if no track has that
  // index.
  rows.push_back(text_row(fmt::format("pista activa #{}", model.editor.active_track), theme));
  rows.push_back(text_row(
      fmt::format("vol: {} pt \u00b7 pan: {} pt", track ? lane_points(track->volume_automation) : 0,
                  track ? lane_points(track->pan_automation) : 0),
      theme));
  rows.push_back(section_label(loqen_localize::t(ids::anchor_point), theme));
  rows.push_back(mini_wide_button("Anclar volumen", theme, Msg(Msg::AnchorVolume{})));
  rows.push_back(mini_wide_button("Anclar pan", theme, Msg(Msg::AnchorPan{})));
  rows.push_back(section_label("Limpiar", theme));
  rows.push_back(mini_wide_button(loqen_localize::t(ids::clear_automation), theme,
                                  dock_edit(EditCommand::ClearAutomation{})));
  rows.push_back(text_row(loqen_localize::t(ids::drag_dots), theme));
  return rows;
}

}  // namespace korin_app_vistral::chrome
