// What every handling is given besides the model: the handle, and the one way to run a derived
// message in the same update.
#pragma once

#include <cstdint>
#include <optional>

#include "korin_app_vistral/update.hpp"

namespace korin_app_vistral::update {

class Cycle {
 public:
  Cycle(const Handle& handle, bool derived) : handle_(handle), derived_(derived) {}

  const Handle& handle() const { return handle_; }

  // Handles `derived` in full on the same model, as if it had come from outside; a derived
  // message that tries to derive again is ignored, so re-entry never nests.
  void derive(Model& model, msg::Msg derived) const;

 private:
  const Handle& handle_;
  bool derived_;
};

// One message's handling.
void dispatch(Model& model, msg::Msg message, const Cycle& cycle);

// The update's own messages (toasts, and those that only make a redraw).
void toast_expire(Model& model, const msg::Msg::ToastExpire& m);

// Projects, versions, the score's files, and quitting after what would be lost is written.
void save(Model& model, const Cycle& cycle);
void export_midi(Model& model, const Cycle& cycle);
void export_wav(Model& model, const Cycle& cycle);
void select_project(Model& model, const msg::Msg::SelectProject& m);
void new_project(Model& model);
void seal_version(Model& model);
void restore_version(Model& model, const msg::Msg::RestoreVersion& m);
void quit(Model& model, const Cycle& cycle);

// Moving around the workspace: the sidebars, the track and the screen shown, a lane's view.
void sidebar_left(Model& model, const msg::Msg::SidebarLeft& m);
void sidebar_right(Model& model, const msg::Msg::SidebarRight& m);
void select_track(Model& model, const msg::Msg::SelectTrack& m);
void show_overview(Model& model);
void go_home(Model& model);
void track_lane_wave(Model& model, const msg::Msg::TrackLaneWave& m);

// The chord screen: an action through its reducer and what the answer asks, and the way in
// and out of the screen.
void acordes_accion(Model& model, const msg::Msg::Acordes& m, const Cycle& cycle);
void toggle_acordes(Model& model);

// The transport: playback starts and stops, the tick, metronome, loop and program steps.
void play_toggle(Model& model);
void play_count_in(Model& model);
void seek_play(Model& model, const msg::Msg::SeekPlay& m);
void tick(Model& model);
void toggle_metronome(Model& model);
void toggle_loop(Model& model);
void track_program_step(Model& model, const msg::Msg::TrackProgramStep& m);

// Voice takes: the microphone take and the edits of the active track's clip.
// A take on the default input into `Model::voz`, replacing one there, and the recorder's rate;
// none when the microphone cannot start ("korin-no-mic" with the reason on the status line and
// an error toast, the slot as it was).
std::optional<std::uint32_t> open_voice_take(Model& model, const Cycle& cycle);
void voice_record_toggle(Model& model, const Cycle& cycle);
void voice_pitch(Model& model, const msg::Msg::VoicePitch& m, const Cycle& cycle);
void voice_formant(Model& model, const msg::Msg::VoiceFormant& m, const Cycle& cycle);
void voice_tune(Model& model, const msg::Msg::VoiceTune& m);
void voice_restore_original(Model& model);
void voice_peaks_ready(Model& model, msg::Msg::VoicePeaksReady& m);

// The home screen's ways in: the wizard's steps and settings, the hum take, the chord song,
// and the WAV import with its dialog.
void start_message(Model& model, msg::Msg message, const Cycle& cycle);

}  // namespace korin_app_vistral::update
