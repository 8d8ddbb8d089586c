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
  // Names no track, like the other commands without a track field, which work on
  // EditorState::active_track or on the selection.
  struct AddNote {
    std::uint8_t pitch = 0;
    float beat = 0.f;
    bool operator==(const AddNote&) const = default;
  };
  // Both fields are positions in the current score. Removing note 1 makes the former note 2 answer
  // to index 1, so an index taken before another edit may name a different note.
  struct DeleteNote {
    std::size_t track = 0;
    std::size_t note = 0;
    bool operator==(const DeleteNote&) const = default;
  };
  struct SelectNote {
    std::size_t track = 0;
    std::size_t note = 0;
    bool operator==(const SelectNote&) const = default;
  };
  struct SelectTrack {
    std::size_t track = 0;
    bool operator==(const SelectTrack&) const = default;
  };
  // The delta comes before the track, unlike the index pairs above. Positional braces must follow
  // that order: {0.1f, 2} changes track 2 by 0.1.
  struct AdjustTrackVolume {
    float delta = 0.f;
    std::size_t track = 0;
    bool operator==(const AdjustTrackVolume&) const = default;
  };
  struct AdjustTrackPan {
    float delta = 0.f;
    std::size_t track = 0;
    bool operator==(const AdjustTrackPan&) const = default;
  };
  struct ToggleTrackMute {
    std::size_t track = 0;
    bool operator==(const ToggleTrackMute&) const = default;
  };
  struct ToggleTrackVisible {
    std::size_t track = 0;
    bool operator==(const ToggleTrackVisible&) const = default;
  };
  struct ToggleTrackSolo {
    std::size_t track = 0;
    bool operator==(const ToggleTrackSolo&) const = default;
  };
  struct SetSnap {
    SnapMode snap = SnapMode::Beat;
    bool operator==(const SetSnap&) const = default;
  };
  struct SetDelayTime {
    std::size_t index = 0;
    bool operator==(const SetDelayTime&) const = default;
  };
  struct SetReverbRoom {
    std::size_t index = 0;
    bool operator==(const SetReverbRoom&) const = default;
  };
  // Carries offsets, while DragSelectedTo carries the target itself. The pitch offset is signed
  // and wider than a pitch so that it can point downwards.
  struct MoveSelected {
    float delta_beats = 0.f;
    std::int32_t delta_pitch = 0;
    bool operator==(const MoveSelected&) const = default;
  };
  struct DragSelectedTo {
    std::uint8_t pitch = 0;
    float beat = 0.f;
    bool operator==(const DragSelectedTo&) const = default;
  };
  struct ResizeSelectedTo {
    float duration = 0.f;
    bool operator==(const ResizeSelectedTo&) const = default;
  };
  // Without fields, the defaulted comparison is always true, so for such commands the variant's
  // index alone tells one from another.
  struct DeleteSelected {
    bool operator==(const DeleteSelected&) const = default;
  };
  struct ResizeSelectedBy {
    float delta = 0.f;
    bool operator==(const ResizeSelectedBy&) const = default;
  };
  struct AdjustSelectedVelocity {
    std::int32_t delta = 0;
    bool operator==(const AdjustSelectedVelocity&) const = default;
  };
  struct AdjustTempo {
    float delta = 0.f;
    bool operator==(const AdjustTempo&) const = default;
  };
  struct NextTrack {
    bool operator==(const NextTrack&) const = default;
  };
  struct AddTrack {
    bool operator==(const AddTrack&) const = default;
  };
  struct DeleteActiveTrack {
    bool operator==(const DeleteActiveTrack&) const = default;
  };
  struct Copy {
    bool operator==(const Copy&) const = default;
  };
  struct Cut {
    bool operator==(const Cut&) const = default;
  };
  // Clipboard notes have starts relative to 0, so the command has to bring a beat along.
  struct Paste {
    float beat = 0.f;
    bool operator==(const Paste&) const = default;
  };
  struct DuplicateSelected {
    bool operator==(const DuplicateSelected&) const = default;
  };
  struct ToggleActiveMute {
    bool operator==(const ToggleActiveMute&) const = default;
  };
  struct ToggleActiveSolo {
    bool operator==(const ToggleActiveSolo&) const = default;
  };
  struct AdjustActiveVolume {
    float delta = 0.f;
    bool operator==(const AdjustActiveVolume&) const = default;
  };
  struct AdjustActivePan {
    float delta = 0.f;
    bool operator==(const AdjustActivePan&) const = default;
  };
  struct CycleKeyRoot {
    bool operator==(const CycleKeyRoot&) const = default;
  };
  struct CycleKeyMode {
    bool operator==(const CycleKeyMode&) const = default;
  };
  struct ToggleDelay {
    bool operator==(const ToggleDelay&) const = default;
  };
  struct CycleDelayTime {
    bool operator==(const CycleDelayTime&) const = default;
  };
  struct ToggleReverb {
    bool operator==(const ToggleReverb&) const = default;
  };
  struct CycleReverbRoom {
    bool operator==(const CycleReverbRoom&) const = default;
  };
  // Carries no value because the active track's static volume is used. With volume 0.8 and beat -1
  // the new point is at beat 0 with value 0.8.
  struct AnchorVolumePoint {
    float beat = 0.f;
    bool operator==(const AnchorVolumePoint&) const = default;
  };
  struct AnchorPanPoint {
    float beat = 0.f;
    bool operator==(const AnchorPanPoint&) const = default;
  };
  // Drops the volume and the pan lane of the active track together, and is refused when neither is
  // present.
  struct ClearAutomation {
    bool operator==(const ClearAutomation&) const = default;
  };
  // Beat and value are brought into range instead of being refused: beat -2 becomes 0, and a
  // volume of 1.7 becomes 1.5. Only values that are not finite, or a missing track, refuse it.
  struct InsertAutomationPoint {
    bool volume_lane = true;
    float beat = 0.f;
    float value = 0.f;
    std::size_t track = 0;
    bool operator==(const InsertAutomationPoint&) const = default;
  };
  // Deleting a lane's last point removes the lane as well, so the track returns to its static
  // value.
  struct DeleteAutomationPoint {
    bool volume_lane = true;
    std::size_t track = 0;
    std::size_t point = 0;
    bool operator==(const DeleteAutomationPoint&) const = default;
  };
  // The point is held between its neighbours and therefore keeps its index, so a drag can send the
  // same index again and again.
  struct MoveAutomationPoint {
    bool volume_lane = true;
    float beat = 0.f;
    float value = 0.f;
    std::size_t track = 0;
    std::size_t point = 0;
    bool operator==(const MoveAutomationPoint&) const = default;
  };
  struct ToggleSnapToKey {
    bool operator==(const ToggleSnapToKey&) const = default;
  };
  // Appends to the track's list of operations and replaces nothing. Where operations overlap their
  // gains multiply, so two of 0.5 give 0.25.
  struct AddWaveOp {
    std::size_t track = 0;
    korin_core::WaveOp op;
    bool operator==(const AddWaveOp&) const = default;
  };
  struct ClearWave {
    std::size_t track = 0;
    bool operator==(const ClearWave&) const = default;
  };
  // Names its own track, so a take does not depend on which track is active. Pitch and velocity
  // are plain bytes and can hold values above 127.
  struct RecordNote {
    std::uint8_t pitch = 0;
    std::uint8_t velocity = 0;
    float beat = 0.f;
    float duration = 0.f;
    std::size_t track = 0;
    bool operator==(const RecordNote&) const = default;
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

  // A default-made command holds the first alternative, AddNote with pitch 0 at beat 0, so there
  // is no empty state to test for.
  Kind kind;

  // Compares the alternative first and then its payload, so Copy and Cut differ although both are
  // empty. A NaN in a payload makes a command unequal to its own copy.
  bool operator==(const EditCommand&) const = default;
};

inline constexpr std::size_t kEditCommandCount = std::variant_size_v<EditCommand::Kind>;
// Stops the build when a command is added or removed without a look at this number. It does not
// notice a changed order, which would renumber the commands, so new ones belong at the end.
static_assert(kEditCommandCount == 46);

}  // namespace korin_editor_core
