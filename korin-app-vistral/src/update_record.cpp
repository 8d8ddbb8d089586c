// Keyboard takes: the computer keyboard played into the active track over an optional backing
// of the rest of the score. Beats come from the platform's clock at each message, so note timing
// never waits for the tick; the whole take is one undo step, saved to the score's file at its end.
#include "update_record.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "korin_app_vistral/audio.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "update_edit.hpp"

namespace korin_app_vistral::update {

namespace {

namespace ids = loqen_localize::korin_ids;
using korin_editor_core::EditCommand;
using msg::Msg;

// A take lives in model.recording from start_recording to stop_recording, and key messages count
// only while it is set. A pressed pitch waits in `held` with its start beat; its release turns the
// pair into a RecordNote applied to the editor at once. The backing is rendered from a copy of the
// editor with the recorded track muted, so it can be switched on or off without disturbing the
// take.
constexpr float kShortestNote = 0.05f;
constexpr std::uint8_t kVelocity = 100;

// Needs a running take. At 120 bpm, 1.5 seconds after the start is 1.5 × 120 / 60 = beat 3. The
// tempo is the one stored at the start, so a later change does not shift the beats.
float take_beat(const Model& model) {
  const appmodel::Recording& rec = *model.recording;
  const std::chrono::duration<float> elapsed = model.plataforma.clock.now() - rec.start;
  return elapsed.count() * rec.bpm / 60.f;
}

// A tap from beat 2.00 to 2.01 would last 0.01 beats and is lengthened to 0.05.
EditCommand recorded(std::uint8_t pitch, float start, float end, std::size_t track) {
  return {EditCommand::RecordNote{.pitch = pitch,
                                  .velocity = kVelocity,
                                  .beat = start,
                                  .duration = std::max(end - start, kShortestNote),
                                  .track = track}};
}

void note_on(Model& model, std::uint8_t pitch) {
  appmodel::Recording& rec = *model.recording;
  rec.beat = take_beat(model);
  // An auto-repeat of a key still down keeps its first start.
  if (!rec.held.try_emplace(pitch, rec.beat).second) return;
  audition_pitch(model, pitch);
}

void note_off(Model& model, std::uint8_t pitch) {
  appmodel::Recording& rec = *model.recording;
  const auto held = rec.held.find(pitch);
  // A release without a press in this take, such as a key already down when it began, adds no
  // note.
  if (held == rec.held.end()) return;
  // Copied out before the erase, which invalidates the iterator.
  const float start = held->second;
  rec.held.erase(held);
  rec.beat = take_beat(model);
  ++rec.count;
  if (std::optional<std::string> text =
          model.editor.apply(recorded(pitch, start, rec.beat, rec.track)))
    model.status = std::move(*text);
}

void backing_toggle(Model& model) {
  appmodel::Recording& rec = *model.recording;
  rec.backing = !rec.backing;
  const float beat = take_beat(model);
  if (rec.backing) {
    start_recording_backing(model, beat);
    return;
  }
  if (model.player) model.player->stop();
  model.playing = false;
}

}  // namespace

void start_recording(Model& model) {
  ensure_player(model);
  const std::size_t track = model.editor.active_track;
  // Opens the undo group that stop_recording closes with end_drag; the two must stay paired for
  // the take to undo as one step.
  model.editor.begin_drag();
  model.editor.selected.reset();
  // The tempo is kept at 1 or more, since at 0 the beat would never advance.
  model.recording = appmodel::Recording{.start = model.plataforma.clock.now(),
                                        .track = track,
                                        .bpm = std::max(model.editor.score.tempo_bpm, 1.f)};
  model.status = loqen_localize::t(ids::recording);
  start_recording_backing(model, 0.f);
  // Rendering the backing took time: beat 0 is its first sample.
  if (model.recording) model.recording->start = model.plataforma.clock.now();
}

void start_recording_backing(Model& model, float from_beat) {
  // Without a player the take still records, just with no backing.
  if (!model.recording || !model.player) return;
  // Muting is done on this copy, so the mute never reaches the real score or its saved file.
  korin_editor_core::EditorState backing = model.editor;
  if (model.recording->track < backing.score.tracks.size())
    backing.score.tracks[model.recording->track].mute = true;
  // A count-in would put extra time ahead of from_beat and shift the backing against the take's
  // beats.
  audio::PlayStart play = audio::build_play(
      backing, model.sf2,
      {.sample_rate = model.player->sample_rate(), .from_beat = from_beat, .count_in = false});
  model.play_bpm = model.editor.score.tempo_bpm;
  model.player->play_with(std::move(play.buffer), play.options);
  model.playing = true;
}

void stop_recording(Model& model) {
  // The take is emptied out of the model first, so take_beat can no longer be used and the end
  // beat is worked out from `rec`.
  if (std::optional<appmodel::Recording> rec = std::exchange(model.recording, std::nullopt)) {
    const std::chrono::duration<float> elapsed = model.plataforma.clock.now() - rec->start;
    const float now = elapsed.count() * rec->bpm / 60.f;
    // Keys still down become notes ending at the moment of the stop, and must be applied before
    // end_drag to belong to the same undo step.
    for (const auto& [pitch, start] : rec->held) {
      model.editor.apply(recorded(pitch, start, now, rec->track));
      ++rec->count;
    }
    model.editor.end_drag();
    model.status = loqen_localize::t_args(ids::rec_stopped, {{"n", fmt::format("{}", rec->count)}});
  }
  if (model.player) model.player->stop();
  model.playing = false;
  auto_save(model);
}

void record_message(Model& model, Msg message) {
  if (message.get_if<Msg::RecordToggle>()) {
    if (model.recording)
      stop_recording(model);
    else
      start_recording(model);
    return;
  }
  // The handlers below dereference model.recording unchecked and rely on this test.
  if (!model.recording) return;
  if (const auto* m = message.get_if<Msg::RecordNoteOn>()) {
    note_on(model, m->pitch);
  } else if (const auto* m = message.get_if<Msg::RecordNoteOff>()) {
    note_off(model, m->pitch);
  } else if (message.get_if<Msg::RecordBackingToggle>()) {
    backing_toggle(model);
  } else if (const auto* m = message.get_if<Msg::RecordOctave>()) {
    // Widened to 64 bits so that a large delta can't overflow before the clamp: octave 4 with a
    // delta of 10 gives 8.
    const std::int64_t octave = std::int64_t{model.recording->octave} + m->delta;
    model.recording->octave = static_cast<std::int32_t>(std::clamp<std::int64_t>(octave, 0, 8));
  }
}

}  // namespace korin_app_vistral::update
