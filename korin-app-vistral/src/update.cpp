#include "korin_app_vistral/update.hpp"

#include "update_cycle.hpp"
#include "update_edit.hpp"
#include "update_menus.hpp"
#include "update_record.hpp"
#include "update_sections.hpp"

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
      quit(model, cycle);
      break;
    case index_of<Msg::Save>:
      save(model, cycle);
      break;
    case index_of<Msg::ExportMidi>:
      export_midi(model, cycle);
      break;
    case index_of<Msg::ExportWav>:
      export_wav(model, cycle);
      break;
    case index_of<Msg::SelectProject>:
      select_project(model, *message.get_if<Msg::SelectProject>());
      break;
    case index_of<Msg::NewProject>:
      new_project(model);
      break;
    case index_of<Msg::SealVersion>:
      seal_version(model);
      break;
    case index_of<Msg::RestoreVersion>:
      restore_version(model, *message.get_if<Msg::RestoreVersion>());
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
    case index_of<Msg::PlayToggle>:
      play_toggle(model);
      break;
    case index_of<Msg::PlayCountIn>:
      play_count_in(model);
      break;
    case index_of<Msg::SeekPlay>:
      seek_play(model, *message.get_if<Msg::SeekPlay>());
      break;
    case index_of<Msg::Tick>:
      tick(model);
      break;
    case index_of<Msg::ToggleMetronome>:
      toggle_metronome(model);
      break;
    case index_of<Msg::ToggleLoop>:
      toggle_loop(model);
      break;
    case index_of<Msg::TrackProgramStep>:
      track_program_step(model, *message.get_if<Msg::TrackProgramStep>());
      break;
    case index_of<Msg::Edit>:
    case index_of<Msg::CycleSnap>:
    case index_of<Msg::Undo>:
    case index_of<Msg::Redo>:
    case index_of<Msg::PasteAtPlayhead>:
    case index_of<Msg::AnchorVolume>:
    case index_of<Msg::AnchorPan>:
    case index_of<Msg::PitchScroll>:
    case index_of<Msg::ContextMenuOpen>:
      edit_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::RollPress>:
    case index_of<Msg::RollContextPress>:
    case index_of<Msg::RollDrag>:
    case index_of<Msg::WavePress>:
    case index_of<Msg::WaveDrag>:
      gesture_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::MenuOpen>:
    case index_of<Msg::MenuNav>:
    case index_of<Msg::MenuActivate>:
    case index_of<Msg::MenuCommand>:
    case index_of<Msg::MenuClose>:
      menu_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::RecordToggle>:
    case index_of<Msg::RecordNoteOn>:
    case index_of<Msg::RecordNoteOff>:
    case index_of<Msg::RecordBackingToggle>:
    case index_of<Msg::RecordOctave>:
      record_message(model, std::move(message));
      break;
    case index_of<Msg::SectionRibbonPress>:
    case index_of<Msg::SectionRibbonDrag>:
    case index_of<Msg::SectionEditOpen>:
    case index_of<Msg::SectionEditClose>:
    case index_of<Msg::SectionEditKey>:
    case index_of<Msg::SectionEditInput>:
    case index_of<Msg::SectionEditRename>:
    case index_of<Msg::SectionEditDelete>:
    case index_of<Msg::SectionEditAdd>:
      section_message(model, std::move(message), cycle);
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
