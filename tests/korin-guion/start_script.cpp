// The home screen's way in for a WAV file, end to end: a file dropped on the window becomes a
// track, which is opened, saved with its audio, sealed as a version, and korin left by a key.
#include "guion.hpp"

namespace korin_guion {

// The run's folder holds "toma.wav" beside its working folder. The demo's two tracks come
// first, so the file becomes track 2. Each screen gets the ticks its entry slide takes before
// its frame is kept.
Guion wav_soltado() {
  return {drop_file("../toma.wav"),
          wait_until("the WAV as the active track 2 on the overview", 40,
                     [](const Model& m) {
                       const auto& tracks = m.editor.score.tracks;
                       return m.screen == 1 && tracks.size() == 3 && tracks[2].name == "toma" &&
                              m.editor.active_track == 2 && m.status == "WAV importado · 0.5s";
                     }),
          post(Msg::SelectTrack{2}),
          wait_until("the track editor", 20, [](const Model& m) { return m.screen == 2; }),
          wait_ticks(10),
          checkpoint(),
          wait_ticks(2),
          post(Msg::ShowOverview{}),
          wait_until("the overview", 20, [](const Model& m) { return m.screen == 1; }),
          wait_ticks(10),
          checkpoint(),
          wait_ticks(2),
          post(Msg::Save{}),
          wait_until("saved", 20, [](const Model& m) { return m.status.starts_with("saved → "); }),
          post(Msg::SealVersion{}),
          wait_until(
              "a version sealed", 20,
              [](const Model& m) { return m.proyectos[m.active_proyecto].num_versiones() == 1; }),
          key("Escape"),
          wait_ticks(100),
          end()};
}

}  // namespace korin_guion
