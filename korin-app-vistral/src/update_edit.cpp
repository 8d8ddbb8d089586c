// Edit commands and what follows each one (status, waveform peaks, audition, automatic save),
// undo and redo, the snap cycle, paste at the playhead, automation anchors, the pitch scroll and
// the context menu's opening.
#include "update_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "korin_app/geometry.hpp"
#include "korin_app/io.hpp"
#include "korin_app_vistral/editing.hpp"
#include "korin_app_vistral/overview.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "plat/sys/diag.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using korin_editor_core::EditCommand;
using msg::Msg;

// A waveform envelope is never shorter than this many beats.
constexpr float kMinWaveBeats = 8.f;

// The playhead's beat while playback started by korin runs; none otherwise.
std::optional<float> running_playhead_beat(const Model& model) {
  if (!model.player || !model.playing) return std::nullopt;
  return model.player->position_seconds() * model.play_bpm / 60.f;
}

// Where an edit's audition comes from: the pitch the command sends (as sent, whatever the key
// snap stores), or the selection as it stands after the command.
struct WantedAudition {
  std::optional<std::uint8_t> sent;
  bool selection = false;
};

WantedAudition wanted_audition(const EditCommand& command) {
  if (const auto* add = std::get_if<EditCommand::AddNote>(&command.kind)) return {add->pitch};
  if (std::holds_alternative<EditCommand::SelectNote>(command.kind)) return {.selection = true};
  if (const auto* move = std::get_if<EditCommand::MoveSelected>(&command.kind))
    return {.selection = move->delta_pitch != 0};
  return {};
}

// The track whose waveform a command edits, whether or not it changed anything.
std::optional<std::size_t> wave_track(const EditCommand& command) {
  if (const auto* op = std::get_if<EditCommand::AddWaveOp>(&command.kind)) return op->track;
  if (const auto* clear = std::get_if<EditCommand::ClearWave>(&command.kind)) return clear->track;
  return std::nullopt;
}

void edit_with_aftermath(Model& model, const EditCommand& command) {
  const WantedAudition wanted = wanted_audition(command);
  if (std::optional<std::string> text = model.editor.apply(command))
    model.status = std::move(*text);

  // A track that does not exist keeps no envelope.
  if (const std::optional<std::size_t> track = wave_track(command);
      track && *track < model.editor.score.tracks.size())
    model.onda_peaks[*track] = overview::compute_onda_peaks(model.editor.score, *track);

  // A piano-roll drag sounds nothing until it ends.
  if (!model.editor.drag_origin) {
    const std::optional<std::uint8_t> pitch =
        wanted.selection ? selected_pitch(model) : wanted.sent;
    if (pitch) audition_pitch(model, *pitch);
  }
  auto_save(model);
}

void undo_redo(Model& model, bool redo) {
  std::optional<std::string> text = redo ? model.editor.redo() : model.editor.undo();
  if (!text) {
    model.status = loqen_localize::t(redo ? ids::redo_empty : ids::undo_empty);
    return;
  }
  model.status = std::move(*text);
  // The envelope of a waveform edit undone must go with it, or the screen keeps showing it.
  refresh_onda_peaks(model);
}

void paste_at_playhead(Model& model) {
  const float beat = running_playhead_beat(model).value_or(0.f);
  if (std::optional<std::string> text = model.editor.apply({EditCommand::Paste{beat}}))
    model.status = std::move(*text);
}

void pitch_scroll(Model& model, std::int32_t lines) {
  if (lines == 0) return;
  const korin_app::geometry::PitchRange unscrolled =
      korin_app::geometry::pitch_range_with_offset(model.editor.score, 0);
  // Summed wide, so no offset and step overflow.
  const std::int64_t wanted = std::int64_t{model.pitch_offset} + lines;
  model.pitch_offset = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(wanted, -std::int64_t{unscrolled.lo}, 127 - unscrolled.hi));
}

void context_menu_open(Model& model, const Msg::ContextMenuOpen& m) {
  if (!model.editor.selected) return;
  model.menu_open.reset();
  model.context_menu = std::pair{m.x, m.y};
}

}  // namespace

float px_to_beat(float x, float width, const Model& model) {
  const float length = std::max(model.editor.score.duration_beats(), kMinWaveBeats);
  return std::clamp(x / std::max(width, 1.f), 0.f, 1.f) * length;
}

float anchor_beat(const Model& model) {
  const korin_editor_core::EditorState& ed = model.editor;
  if (ed.selected && ed.selected->track < ed.score.tracks.size()) {
    const auto& notes = ed.score.tracks[ed.selected->track].notes;
    if (ed.selected->note < notes.size()) return notes[ed.selected->note].start;
  }
  return running_playhead_beat(model).value_or(0.f);
}

std::optional<std::uint8_t> selected_pitch(const Model& model) {
  const korin_editor_core::EditorState& ed = model.editor;
  if (!ed.selected || ed.selected->track >= ed.score.tracks.size()) return std::nullopt;
  const auto& notes = ed.score.tracks[ed.selected->track].notes;
  if (ed.selected->note >= notes.size()) return std::nullopt;
  return notes[ed.selected->note].pitch.number;
}

void auto_save(const Model& model) {
  const std::optional<std::filesystem::path>& path = model.editor.save_path;
  if (!path) return;
  if (auto saved = korin_app::io::write_score(model.editor.score, *path); !saved)
    plat::sys::write_line(
        plat::sys::Stream::Err,
        fmt::format("korin · auto-save error en {}: {}", path->string(), saved.error().message()));
}

void edit_message(Model& model, Msg message, const Cycle& cycle) {
  if (const auto* m = message.get_if<Msg::Edit>()) {
    edit_with_aftermath(model, m->command);
  } else if (message.get_if<Msg::CycleSnap>()) {
    model.status = model.editor.cycle_snap();
  } else if (message.get_if<Msg::Undo>()) {
    undo_redo(model, false);
  } else if (message.get_if<Msg::Redo>()) {
    undo_redo(model, true);
  } else if (message.get_if<Msg::PasteAtPlayhead>()) {
    paste_at_playhead(model);
  } else if (message.get_if<Msg::AnchorVolume>()) {
    cycle.derive(model, Msg::Edit{{EditCommand::AnchorVolumePoint{anchor_beat(model)}}});
  } else if (message.get_if<Msg::AnchorPan>()) {
    cycle.derive(model, Msg::Edit{{EditCommand::AnchorPanPoint{anchor_beat(model)}}});
  } else if (const auto* m = message.get_if<Msg::PitchScroll>()) {
    pitch_scroll(model, m->lines);
  } else if (const auto* m = message.get_if<Msg::ContextMenuOpen>()) {
    context_menu_open(model, *m);
  }
}

}  // namespace korin_app_vistral::update
