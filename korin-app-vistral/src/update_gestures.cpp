// Presses and drags on the piano roll and the waveform editor. A press becomes at most one derived
// message (a seek, an edit or the context menu); a drag moves the selected note, its end or an
// automation point to the press's origin plus the movements summed so far, as one undo step.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "korin_app/geometry.hpp"
#include "korin_app_vistral/editing.hpp"
#include "korin_app_vistral/msg_automation.hpp"
#include "korin_app_vistral/screens.hpp"
#include "plat/num.hpp"
#include "update_edit.hpp"

namespace korin_app_vistral::update {

namespace {

namespace geo = korin_app::geometry;
using appmodel::RollGesture;
using appmodel::RollGestureKind;
using korin_editor_core::EditCommand;
using msg::DragPhase;
using msg::Msg;

// The window's left edge to the canvas's, and its top edge to the canvas's (menubar, toolbar).
constexpr float kCanvasLeft = 46.f;
constexpr float kCanvasTop = 68.f;
// A press within this many px left of a note's right end grabs the end.
constexpr float kResizeGrip = 6.f;
// The plotted values of each automation lane span this much from bottom to top.
constexpr float kVolumeSpan = 1.5f;
constexpr float kPanSpan = 2.f;
// A waveform gesture shorter than this, in beats, was a click.
constexpr float kMinWaveSelection = 0.05f;

// What the piano roll shows now: its rows and its beats.
struct RollShown {
  geo::PitchRange range;
  float beats = 0.f;
};

RollShown roll_shown(const Model& model) {
  const korin_editor_core::EditorState& ed = model.editor;
  return {geo::pitch_range_with_offset(ed.score, model.pitch_offset),
          geo::visible_beats(ed.score, ed.loop_region ? ed.loop_region->end : 0.f)};
}

Msg edit_of(EditCommand::Kind command) {
  return Msg::Edit{{std::move(command)}};
}

void roll_press(Model& model, const Msg::RollPress& m, const Cycle& cycle) {
  model.canvas_size = std::pair{m.w, m.h};
  model.roll_gesture.armed.reset();
  const auto [range, beats] = roll_shown(model);
  const auto [lo, hi] = range;

  if (const std::optional<float> beat = geo::header_beat_at(m.x, m.y, m.w, m.h, lo, hi, beats)) {
    cycle.derive(model, Msg::SeekPlay{*beat});
    return;
  }
  // Automation first: a point or curve wins over a note beneath it.
  const std::size_t active = model.editor.active_track;
  const std::optional<geo::GridGeometry> grid = geo::grid_geometry(m.w, m.h, lo, hi, beats);
  if (grid && active < model.editor.score.tracks.size()) {
    const korin_core::Track& track = model.editor.score.tracks[active];
    if (const auto dot =
            msg::hit_test_automation_dot(track, active, m.x, m.y, grid->origin_x, grid->origin_y,
                                         grid->height, grid->px_per_beat)) {
      // Changes nothing by itself; a following drag moves the point.
      model.roll_gesture.armed = *dot;
      return;
    }
    if (const auto line =
            msg::hit_test_automation_line(track, m.x, m.y, grid->origin_x, grid->origin_y,
                                          grid->width, grid->height, grid->px_per_beat)) {
      cycle.derive(model, edit_of(EditCommand::InsertAutomationPoint{line->volume_lane, line->beat,
                                                                     line->value, active}));
      return;
    }
  }
  if (const auto note = geo::hit_test_note(model.editor.score, m.x, m.y, m.w, m.h, lo, hi, beats)) {
    cycle.derive(model, edit_of(EditCommand::SelectNote{note->track, note->note}));
    return;
  }
  // The editor snaps the beat and selects the new note.
  if (const auto cell = geo::cell_at(m.x, m.y, m.w, m.h, lo, hi, beats))
    cycle.derive(model, edit_of(EditCommand::AddNote{cell->pitch, cell->beat}));
}

void roll_context_press(Model& model, const Msg::RollContextPress& m, const Cycle& cycle) {
  model.canvas_size = std::pair{m.w, m.h};
  const auto [range, beats] = roll_shown(model);
  const auto [lo, hi] = range;

  const std::size_t active = model.editor.active_track;
  const std::optional<geo::GridGeometry> grid = geo::grid_geometry(m.w, m.h, lo, hi, beats);
  if (grid && active < model.editor.score.tracks.size()) {
    if (const auto dot = msg::hit_test_automation_dot(model.editor.score.tracks[active], active,
                                                      m.x, m.y, grid->origin_x, grid->origin_y,
                                                      grid->height, grid->px_per_beat)) {
      cycle.derive(
          model, edit_of(EditCommand::DeleteAutomationPoint{dot->volume_lane, active, dot->point}));
      return;
    }
  }
  if (const auto note = geo::hit_test_note(model.editor.score, m.x, m.y, m.w, m.h, lo, hi, beats)) {
    cycle.derive(model, edit_of(EditCommand::DeleteNote{note->track, note->note}));
    return;
  }
  if (!model.editor.selected) return;
  // The canvas sits right of the left drawer when that drawer takes layout space.
  const float left =
      kCanvasLeft + (roll::sidebar_inline(model.sidebar_izq) ? model.sidebar_izq.width : 0.f);
  cycle.derive(model, Msg::ContextMenuOpen{m.x + left, m.y + kCanvasTop});
}

// The first movement of a drag: arms the gesture on the armed point or the selected note, or
// leaves `kind` at None when there is nothing to drag.
void begin_roll_gesture(Model& model, const Msg::RollDrag& m) {
  const auto [w, h] = *model.canvas_size;
  const auto [range, beats] = roll_shown(model);
  const std::optional<geo::GridGeometry> grid = geo::grid_geometry(w, h, range.lo, range.hi, beats);
  if (!grid) return;

  RollGesture& g = model.roll_gesture;
  if (const std::optional<geo::AutomationDotHit> point = std::exchange(g.armed, std::nullopt)) {
    model.editor.begin_drag();
    g.kind = RollGestureKind::MovePoint;
    g.volume_lane = point->volume_lane;
    g.point = point->point;
    g.track = point->track;
    g.origin_beat = point->beat;
    g.origin_duration = 0.f;
    g.origin_value = point->value;
    g.origin_pitch = 0;
  } else {
    const std::optional<std::uint8_t> pitch = selected_pitch(model);
    if (!pitch || m.x < grid->origin_x || m.y < grid->origin_y) return;
    const korin_editor_core::NoteRef at = *model.editor.selected;
    const korin_core::ScoreNote& note = model.editor.score.tracks[at.track].notes[at.note];
    model.editor.begin_drag();
    const float right = grid->beat_x(note.start + note.duration);
    g.kind = m.x <= right && right - m.x <= kResizeGrip ? RollGestureKind::ResizeNote
                                                        : RollGestureKind::MoveNote;
    g.origin_beat = note.start;
    g.origin_duration = note.duration;
    g.origin_value = 0.f;
    g.origin_pitch = *pitch;
  }
  g.dx = m.dx;
  g.dy = m.dy;
  g.canvas_w = w;
  g.canvas_h = h;
  g.beats = beats;
  g.lo = range.lo;
  g.hi = range.hi;
}

// The command that puts the dragged thing at its origin plus the movement summed so far.
EditCommand::Kind roll_gesture_command(const RollGesture& g, const geo::GridGeometry& grid) {
  const float beat = std::max(g.origin_beat + g.dx / grid.px_per_beat, 0.f);
  switch (g.kind) {
    case RollGestureKind::MoveNote: {
      const std::int64_t rows = plat::num::saturating_round<std::int64_t>(g.dy / grid.row_height);
      const std::int64_t pitch =
          std::clamp<std::int64_t>(std::int64_t{g.origin_pitch} - rows, g.lo, g.hi);
      return EditCommand::DragSelectedTo{static_cast<std::uint8_t>(pitch), beat};
    }
    case RollGestureKind::ResizeNote:
      return EditCommand::ResizeSelectedTo{g.origin_duration + g.dx / grid.px_per_beat};
    case RollGestureKind::MovePoint:
    case RollGestureKind::None:
      break;
  }
  const float inner = std::max(grid.height - 2.f * geo::kLaneMargin, 1.f);
  const float span = g.volume_lane ? kVolumeSpan : kPanSpan;
  return EditCommand::MoveAutomationPoint{g.volume_lane, beat, g.origin_value - g.dy / inner * span,
                                          g.track, g.point};
}

void roll_drag(Model& model, const Msg::RollDrag& m) {
  if (!model.canvas_size) return;
  RollGesture& g = model.roll_gesture;
  if (m.phase != DragPhase::Move) {
    const bool under_way = g.kind != RollGestureKind::None;
    g.kind = RollGestureKind::None;
    if (!under_way) return;
    if (std::optional<std::string> text = model.editor.end_drag()) model.status = std::move(*text);
    return;
  }
  if (g.kind == RollGestureKind::None) {
    begin_roll_gesture(model, m);
    if (g.kind == RollGestureKind::None) return;
  } else {
    g.dx += m.dx;
    g.dy += m.dy;
  }
  const std::optional<geo::GridGeometry> grid =
      geo::grid_geometry(g.canvas_w, g.canvas_h, g.lo, g.hi, g.beats);
  if (!grid) return;
  if (std::optional<std::string> text = model.editor.apply({roll_gesture_command(g, *grid)}))
    model.status = std::move(*text);
}

void wave_press(Model& model, const Msg::WavePress& m) {
  model.canvas_size = std::pair{m.w, 0.f};
  const float beat = px_to_beat(m.x, m.w, model);
  model.wave_selection = std::pair{beat, beat};
  model.wave_drag_dx = 0.f;
}

void wave_drag(Model& model, const Msg::WaveDrag& m) {
  const float w = model.canvas_size ? model.canvas_size->first : 1.f;
  model.wave_drag_dx += m.dx;
  const float a = px_to_beat(m.x, w, model);
  const float b = px_to_beat(m.x + model.wave_drag_dx, w, model);
  model.wave_selection = std::pair{std::min(a, b), std::max(a, b)};
  if (m.phase != DragPhase::Move &&
      model.wave_selection->second - model.wave_selection->first < kMinWaveSelection)
    model.wave_selection.reset();
}

}  // namespace

void gesture_message(Model& model, Msg message, const Cycle& cycle) {
  if (const auto* m = message.get_if<Msg::RollPress>()) {
    roll_press(model, *m, cycle);
  } else if (const auto* m = message.get_if<Msg::RollContextPress>()) {
    roll_context_press(model, *m, cycle);
  } else if (const auto* m = message.get_if<Msg::RollDrag>()) {
    roll_drag(model, *m);
  } else if (const auto* m = message.get_if<Msg::WavePress>()) {
    wave_press(model, *m);
  } else if (const auto* m = message.get_if<Msg::WaveDrag>()) {
    wave_drag(model, *m);
  }
}

}  // namespace korin_app_vistral::update
