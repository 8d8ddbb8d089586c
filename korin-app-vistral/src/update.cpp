#include "korin_app_vistral/update.hpp"

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

namespace {
using msg::index_of;
using msg::Msg;
}  // namespace

void Cycle::derive(Model& model, Msg derived) const {
  if (derived_) return;
  dispatch(model, std::move(derived), Cycle(handle_, true));
}

void dispatch(Model& model, Msg message, const Cycle& cycle) {
  switch (message.index()) {
    case index_of<Msg::ToastExpire>:
      toast_expire(model, *message.get_if<Msg::ToastExpire>());
      break;
    case index_of<Msg::Quit>:
      if (model.screen == 3) guardar_acordes(model);
      quit(cycle);
      break;
    case index_of<Msg::SidebarLeft>:
      sidebar_left(model, *message.get_if<Msg::SidebarLeft>());
      break;
    case index_of<Msg::SidebarRight>:
      sidebar_right(model, *message.get_if<Msg::SidebarRight>());
      break;
    case index_of<Msg::SelectTrack>:
      select_track(model, *message.get_if<Msg::SelectTrack>());
      break;
    case index_of<Msg::ShowOverview>:
      show_overview(model);
      break;
    case index_of<Msg::TrackLaneWave>:
      track_lane_wave(model, *message.get_if<Msg::TrackLaneWave>());
      break;
    case index_of<Msg::ToggleVersionsSection>:
      model.versions_open = !model.versions_open;
      break;
    case index_of<Msg::ToggleTracksSection>:
      model.tracks_open = !model.tracks_open;
      break;
    // Only for the redraw the runtime makes after every update, or to swallow a modal click.
    case index_of<Msg::MenuFrame>:
    case index_of<Msg::EstiloBackdrop>:
    case index_of<Msg::EscuchaBackdrop>:
      break;
    default:
      // Handled by the screens and flows that come later.
      break;
  }
}

Model actualizar(Model model, Msg message, const Handle& h) {
  dispatch(model, std::move(message), Cycle(h, false));
  return model;
}

}  // namespace korin_app_vistral::update
