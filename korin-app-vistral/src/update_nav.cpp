// Moving around the workspace: the two sidebars, the track and screen shown, a lane's view, and
// the chord song saved on every way out of the chord screen.
#include "korin_app_vistral/acordes_file.hpp"
#include "korin_app_vistral/overview.hpp"
#include "loqen_localize/korin_ids.hpp"
#include "loqen_localize/localize.hpp"
#include "rag_sidebar/persistencia.hpp"
#include "update_cycle.hpp"
#include "update_edit.hpp"

namespace korin_app_vistral::update {

void show_screen(Model& model, std::uint8_t screen) {
  if (model.screen == 3 && screen != 3) guardar_acordes(model);
  model.screen = screen;
}

bool guardar_acordes(Model& model) {
  const auto saved = acordes::guardar(model.acordes, model.proyectos_dir);
  if (!saved)
    model.status = loqen_localize::t_args(loqen_localize::korin_ids::save_chords_failed,
                                          {{"err", saved.error().message()}});
  return saved.has_value();
}

void sidebar_left(Model& model, const msg::Msg::SidebarLeft& m) {
  rag_sidebar::persistencia::update_persistente(model.sidebar_izq, m.event, "korin", "izq",
                                                model.plataforma.env, model.plataforma.clock);
  // The left sidebar's teeth are the projects: its drawer stays open on the active one.
  model.sidebar_izq.open_tooth = model.active_proyecto;
  model.sidebar_izq.last_tooth = model.active_proyecto;
}

void sidebar_right(Model& model, const msg::Msg::SidebarRight& m) {
  rag_sidebar::persistencia::update_persistente(model.sidebar_der, m.event, "korin", "der",
                                                model.plataforma.env, model.plataforma.clock);
}

void select_track(Model& model, const msg::Msg::SelectTrack& m) {
  if (m.track >= model.editor.score.tracks.size()) return;
  model.editor.active_track = m.track;
  model.editor.selected.reset();
  model.wave_selection.reset();
  show_screen(model, 2);
}

void show_overview(Model& model) {
  show_screen(model, 1);
  model.wave_selection.reset();
  refresh_onda_peaks(model);
}

void go_home(Model& model) {
  // The wizard always starts over from its cards, whatever step was left open.
  model.inicio.step = 0;
  show_screen(model, 0);
  model.status = loqen_localize::t(loqen_localize::korin_ids::how_to_start);
}

void track_lane_wave(Model& model, const msg::Msg::TrackLaneWave& m) {
  korin_core::Score& score = model.editor.score;
  // Not an edit command: no undo step.
  if (m.track < score.tracks.size())
    score.tracks[m.track].view = m.wave ? korin_core::TrackView::Onda : korin_core::TrackView::Midi;
  if (m.wave)
    model.onda_peaks[m.track] = overview::compute_onda_peaks(score, m.track);
  else
    model.onda_peaks.erase(m.track);
  auto_save(model);
}

}  // namespace korin_app_vistral::update
