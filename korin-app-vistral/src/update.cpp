/*
 * Turns one message into changes on the model. `actualizar` takes the model by value, lets
 * `dispatch` choose a handler by the message's variant index, and gives the model back. Small
 * messages have a handler of their own or are a flag flipped in place; families such as edits,
 * menus or the listening panel go whole to one handler, which sorts them again. A handler may call
 * `Cycle::derive` to send a further message through the same `dispatch`, so its effects land in
 * the same returned model, one level deep at most.
 */
#include "korin_app_vistral/update.hpp"

#include "update_cycle.hpp"
#include "update_edit.hpp"
#include "update_llm.hpp"
#include "update_menus.hpp"
#include "update_record.hpp"
#include "update_sections.hpp"

namespace korin_app_vistral::update {

namespace {
using msg::index_of;
using msg::Msg;
}  // namespace

// Goes back through `dispatch` with a cycle marked as derived, which is what stops a second level.
// For example, `AnchorVolume` reaches `edit_message`, which derives an `Edit` holding an
// `AnchorVolumePoint`; that comes round to `edit_message` again and gets the status, audition
// check and automatic save of any other edit.
void Cycle::derive(Model& model, Msg derived) const {
  if (derived_) return;
  // The temporary cycle lives until this call returns and refers to the same handle, so a handler
  // must not keep a reference to it for later work.
  dispatch(model, std::move(derived), Cycle(handle_, true));
}

// `message` is this call's own object, so the family handlers can be given it by move; after such
// a move nothing here reads it again. The index is taken once, before any case runs.
void dispatch(Model& model, Msg message, const Cycle& cycle) {
  switch (message.index()) {
    case index_of<Msg::ToastExpire>:
      // Here and in the cases like it `get_if` cannot give null, because the index has just
      // matched that alternative, so the result is dereferenced unchecked.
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
    case index_of<Msg::GoHome>:
      go_home(model);
      break;
    case index_of<Msg::TrackLaneWave>:
      track_lane_wave(model, *message.get_if<Msg::TrackLaneWave>());
      break;
    case index_of<Msg::ToggleVersionsSection>:
      // A plain flag flip: no status text and no save follows it.
      model.versions_open = !model.versions_open;
      break;
    case index_of<Msg::ToggleTracksSection>:
      model.tracks_open = !model.tracks_open;
      break;
    case index_of<Msg::Acordes>:
      acordes_accion(model, *message.get_if<Msg::Acordes>(), cycle);
      break;
    case index_of<Msg::ToggleAcordes>:
      toggle_acordes(model);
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
    case index_of<Msg::VoiceRecordToggle>:
      voice_record_toggle(model, cycle);
      break;
    case index_of<Msg::VoicePitch>:
      voice_pitch(model, *message.get_if<Msg::VoicePitch>(), cycle);
      break;
    case index_of<Msg::VoiceFormant>:
      voice_formant(model, *message.get_if<Msg::VoiceFormant>(), cycle);
      break;
    case index_of<Msg::VoiceTune>:
      voice_tune(model, *message.get_if<Msg::VoiceTune>());
      break;
    case index_of<Msg::VoiceRestoreOriginal>:
      voice_restore_original(model);
      break;
    case index_of<Msg::VoicePeaksReady>:
      // Handed over as a non-const reference, so the handler may take the payload out of the
      // message instead of copying it.
      voice_peaks_ready(model, *message.get_if<Msg::VoicePeaksReady>());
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
      // `edit_message` tests for the same kinds again and ignores the rest, so a new editing
      // message needs both a case here and a branch there; with only one of the two it does
      // nothing.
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
    case index_of<Msg::LlmNextBackend>:
    case index_of<Msg::LlmNextModel>:
    case index_of<Msg::LlmChunk>:
      llm_message(model, message);
      break;
    case index_of<Msg::EscuchaOpen>:
    case index_of<Msg::EscuchaClose>:
    case index_of<Msg::EscuchaSetMode>:
    case index_of<Msg::EscuchaBars>:
    case index_of<Msg::EscuchaReseed>:
    case index_of<Msg::EscuchaToggleLlm>:
    case index_of<Msg::EscuchaRun>:
    case index_of<Msg::EscuchaContinued>:
    case index_of<Msg::EscuchaDeduced>:
      // The two answers, `EscuchaContinued` and `EscuchaDeduced`, come in here like any click, and
      // the handler takes them even when the panel is closed.
      escucha_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::GenesisOpen>:
    case index_of<Msg::GenesisClose>:
    case index_of<Msg::GenesisSubmit>:
    case index_of<Msg::GenesisToggleLlm>:
    case index_of<Msg::GenesisBriefReady>:
    case index_of<Msg::GenesisKey>:
    case index_of<Msg::GenesisProseInput>:
    case index_of<Msg::GenesisReseed>:
    case index_of<Msg::GenesisSetScale>:
    case index_of<Msg::GenesisSetStyle>:
    case index_of<Msg::GenesisSetMood>:
    case index_of<Msg::GenesisSetRoot>:
    case index_of<Msg::GenesisBars>:
    case index_of<Msg::GenesisTempo>:
    case index_of<Msg::GenesisTogglePart>:
      genesis_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::InstrOpen>:
    case index_of<Msg::InstrClose>:
    case index_of<Msg::InstrKey>:
    case index_of<Msg::InstrProseInput>:
    case index_of<Msg::InstrToggleLlm>:
    case index_of<Msg::InstrReseed>:
    case index_of<Msg::InstrSubmit>:
    case index_of<Msg::InstrPatchReady>:
    case index_of<Msg::InstrumentPreset>:
      instr_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::EstiloOpen>:
    case index_of<Msg::EstiloClose>:
    case index_of<Msg::EstiloSetStyle>:
    case index_of<Msg::EstiloSetMood>:
    case index_of<Msg::EstiloTempo>:
    case index_of<Msg::EstiloBars>:
    case index_of<Msg::EstiloToggleKeep>:
    case index_of<Msg::EstiloApply>:
      estilo_message(model, std::move(message), cycle);
      break;
    case index_of<Msg::HomeChoose>:
    case index_of<Msg::HomeBack>:
    case index_of<Msg::HomeOpenRecent>:
    case index_of<Msg::HumRecordStart>:
    case index_of<Msg::HumBuild>:
    case index_of<Msg::HomeSetStyle>:
    case index_of<Msg::HomeSetMood>:
    case index_of<Msg::HomeBars>:
    case index_of<Msg::HomeSetDrumsFollow>:
    case index_of<Msg::HomeSetTonic>:
    case index_of<Msg::HomeSetMinor>:
    case index_of<Msg::HomeSetProgression>:
    case index_of<Msg::HomeBuildChords>:
    case index_of<Msg::ImportWav>:
    case index_of<Msg::WavImportOpen>:
    case index_of<Msg::WavImportClose>:
    case index_of<Msg::WavImportKey>:
    case index_of<Msg::WavImportInput>:
    case index_of<Msg::WavImportSubmit>:
      start_message(model, std::move(message), cycle);
      break;
    // Only for the redraw the runtime makes after every update, or to swallow a modal click.
    case index_of<Msg::MenuFrame>:
    case index_of<Msg::EstiloBackdrop>:
    case index_of<Msg::EscuchaBackdrop>:
      break;
    // The switch runs on a number, not on an enum, so a kind without a case still compiles; it
    // ends up here and leaves the model as it was.
    default:
      // Handled by the screens and flows that come later.
      break;
  }
}

// The caller gives up its model, or a copy of it, and must go on with the one returned. The cycle
// starts as not derived, which lets handlers derive; it holds `h` by reference, so the handle must
// outlive the call.
Model actualizar(Model model, Msg message, const Handle& h) {
  dispatch(model, std::move(message), Cycle(h, false));
  return model;
}

}  // namespace korin_app_vistral::update
