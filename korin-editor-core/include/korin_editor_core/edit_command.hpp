// The closed set of 46 edits the piano roll, toolbar, menus and keys produce. Each is a value
// run by EditorState::apply; none is ever stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "korin_core/score.hpp"
#include "korin_editor_core/snap.hpp"

namespace korin_editor_core {

// Payload fields in the order the commands are documented; `track`, `note` and `point` are
// indices, `volume_lane` picks the volume lane (true) or the pan lane (false).
struct EditCommand {
  struct AddNote {
    std::uint8_t pitch = 0;
    float beat = 0.f;
  };
  struct DeleteNote {
    std::size_t track = 0;
    std::size_t note = 0;
  };
  struct SelectNote {
    std::size_t track = 0;
    std::size_t note = 0;
  };
  struct SelectTrack {
    std::size_t track = 0;
  };
  struct AdjustTrackVolume {
    float delta = 0.f;
    std::size_t track = 0;
  };
  struct AdjustTrackPan {
    float delta = 0.f;
    std::size_t track = 0;
  };
  struct ToggleTrackMute {
    std::size_t track = 0;
  };
  struct ToggleTrackVisible {
    std::size_t track = 0;
  };
  struct ToggleTrackSolo {
    std::size_t track = 0;
  };
  struct SetSnap {
    SnapMode snap = SnapMode::Beat;
  };
  struct SetDelayTime {
    std::size_t index = 0;
  };
  struct SetReverbRoom {
    std::size_t index = 0;
  };
  struct MoveSelected {
    float delta_beats = 0.f;
    std::int32_t delta_pitch = 0;
  };
  struct DragSelectedTo {
    std::uint8_t pitch = 0;
    float beat = 0.f;
  };
  struct ResizeSelectedTo {
    float duration = 0.f;
  };
  struct DeleteSelected {};
  struct ResizeSelectedBy {
    float delta = 0.f;
  };
  struct AdjustSelectedVelocity {
    std::int32_t delta = 0;
  };
  struct AdjustTempo {
    float delta = 0.f;
  };
  struct NextTrack {};
  struct AddTrack {};
  struct DeleteActiveTrack {};
  struct Copy {};
  struct Cut {};
  struct Paste {
    float beat = 0.f;
  };
  struct DuplicateSelected {};
  struct ToggleActiveMute {};
  struct ToggleActiveSolo {};
  struct AdjustActiveVolume {
    float delta = 0.f;
  };
  struct AdjustActivePan {
    float delta = 0.f;
  };
  struct CycleKeyRoot {};
  struct CycleKeyMode {};
  struct ToggleDelay {};
  struct CycleDelayTime {};
  struct ToggleReverb {};
  struct CycleReverbRoom {};
  struct AnchorVolumePoint {
    float beat = 0.f;
  };
  struct AnchorPanPoint {
    float beat = 0.f;
  };
  struct ClearAutomation {};
  struct InsertAutomationPoint {
    bool volume_lane = true;
    float beat = 0.f;
    float value = 0.f;
    std::size_t track = 0;
  };
  struct DeleteAutomationPoint {
    bool volume_lane = true;
    std::size_t track = 0;
    std::size_t point = 0;
  };
  struct MoveAutomationPoint {
    bool volume_lane = true;
    float beat = 0.f;
    float value = 0.f;
    std::size_t track = 0;
    std::size_t point = 0;
  };
  struct ToggleSnapToKey {};
  struct AddWaveOp {
    std::size_t track = 0;
    korin_core::WaveOp op;
  };
  struct ClearWave {
    std::size_t track = 0;
  };
  struct RecordNote {
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
    float beat = 0.f;
    float duration = 0.f;
    std::size_t track = 0;
  };

  // The alternative's index is the command's number.
  using Kind =
      std::variant<AddNote, DeleteNote, SelectNote, SelectTrack, AdjustTrackVolume, AdjustTrackPan,
                   ToggleTrackMute, ToggleTrackVisible, ToggleTrackSolo, SetSnap, SetDelayTime,
                   SetReverbRoom, MoveSelected, DragSelectedTo, ResizeSelectedTo, DeleteSelected,
                   ResizeSelectedBy, AdjustSelectedVelocity, AdjustTempo, NextTrack, AddTrack,
                   DeleteActiveTrack, Copy, Cut, Paste, DuplicateSelected, ToggleActiveMute,
                   ToggleActiveSolo, AdjustActiveVolume, AdjustActivePan, CycleKeyRoot,
                   CycleKeyMode, ToggleDelay, CycleDelayTime, ToggleReverb, CycleReverbRoom,
                   AnchorVolumePoint, AnchorPanPoint, ClearAutomation, InsertAutomationPoint,
                   DeleteAutomationPoint, MoveAutomationPoint, ToggleSnapToKey, AddWaveOp,
                   ClearWave, RecordNote>;

  Kind kind;
};

inline constexpr std::size_t kEditCommandCount = std::variant_size_v<EditCommand::Kind>;
static_assert(kEditCommandCount == 46);

}  // namespace korin_editor_core
