// What every handling is given besides the model: the handle, and the one way to run a derived
// message in the same update.
#pragma once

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

// The transport: playback starts and stops, the tick, metronome, loop and program steps.
void play_toggle(Model& model);
void play_count_in(Model& model);
void seek_play(Model& model, const msg::Msg::SeekPlay& m);
void tick(Model& model);
void toggle_metronome(Model& model);
void toggle_loop(Model& model);
void track_program_step(Model& model, const msg::Msg::TrackProgramStep& m);

}  // namespace korin_app_vistral::update
