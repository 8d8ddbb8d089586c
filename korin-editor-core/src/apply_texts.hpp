// Every status text of the editor state and its commands. {} is an argument in plain form (an
// index, a count, a MIDI number, a name), {:.N} a float with N digits after the point
// (plat::num::Fixed). The comment after each text names its arguments in order.
#pragma once

namespace korin_editor_core::texts {

// Editor state.
inline constexpr char kUndo[] = "undo";
inline constexpr char kRedo[] = "redo";
inline constexpr char kDragCommitted[] = "drag committed";
inline constexpr char kCopy[] = "copy · 1 nota";
inline constexpr char kSnap[] = "snap · {}";              // mode name
inline constexpr char kLoop[] = "loop · [{:.1}, {:.1})";  // start, end
inline constexpr char kLoopOff[] = "loop off";
inline constexpr char kMetronomeOn[] = "metrónomo on · {}/4";  // beats per bar
inline constexpr char kMetronomeOff[] = "metrónomo off";

// Notes.
inline constexpr char kAdded[] = "added · pista {} · beat {:.0} · midi {}";   // track, start, pitch
inline constexpr char kDeletedNote[] = "deleted · pista {} · nota #{}";       // track, note
inline constexpr char kSelected[] = "selected · pista {} · nota #{}";         // track, note
inline constexpr char kMoved[] = "moved · pista {} · beat {:.0} · midi {}";   // track, start, pitch
inline constexpr char kDragged[] = "drag · pista {} · beat {:.2} · midi {}";  // track, start, pitch
inline constexpr char kDragResized[] = "drag-resize · pista {} · dur {:.2}";  // track, duration
inline constexpr char kResized[] = "resized · pista {} · dur {:.2}";          // track, duration
inline constexpr char kVelocity[] = "vel {} · pista {}";                      // velocity, track
inline constexpr char kCut[] = "cut · 1 nota";
inline constexpr char kPasted[] = "paste · {} nota(s) @ beat {:.1}";         // count, offset
inline constexpr char kDuplicated[] = "duplicate · pista {}";                // track
inline constexpr char kRecorded[] = "grabada · pista {} · midi {} @ {:.2}";  // track, pitch, beat

// Tracks and mixing.
inline constexpr char kActiveTrack[] = "active · pista {} ({})";  // index, name
inline constexpr char kNoTrackName[] = "?";
inline constexpr char kNewTrack[] = "new · pista {} ({})";          // index, name
inline constexpr char kNewTrackName[] = "track {}";                 // number
inline constexpr char kDeletedTrack[] = "deleted · pista {} ({})";  // index, name
inline constexpr char kLastTrack[] = "no se puede borrar la última pista";
inline constexpr char kVolume[] = "pista {} · vol {:.2}";  // index, volume
inline constexpr char kPan[] = "pista {} · pan {}";        // index, pan text
inline constexpr char kPanCentre[] = "C";
inline constexpr char kPanLeft[] = "L{:.0}";           // |pan| × 100
inline constexpr char kPanRight[] = "R{:.0}";          // pan × 100
inline constexpr char kMute[] = "pista {} · mute {}";  // index, on/off
inline constexpr char kSolo[] = "pista {} · solo {}";  // index, on/off
inline constexpr char kOn[] = "on";
inline constexpr char kOff[] = "off";
inline constexpr char kVisibility[] = "pista {} · {} en lienzo";  // index, shown/hidden
inline constexpr char kShown[] = "visible";
inline constexpr char kHidden[] = "oculta";

// Tempo, snap and key.
inline constexpr char kTempo[] = "tempo {:.0} bpm";
inline constexpr char kSnapToKey[] = "snap-key · {}{}";  // on/off, no-key note or nothing
inline constexpr char kSnapToKeyWithoutKey[] = " · (sin key — Q/K para definirla)";
inline constexpr char kKey[] = "key · {}";  // key description

// Master effects.
inline constexpr char kDelay[] = "delay · {}";  // delay description
inline constexpr char kDelayOffCannotSet[] = "delay off (no se puede fijar tiempo)";
inline constexpr char kDelayOffCannotCycle[] = "delay off (no se puede ciclar tiempo)";
inline constexpr char kReverb[] = "reverb · {}";  // reverb description
inline constexpr char kReverbOffCannotSet[] = "reverb off (no se puede fijar sala)";
inline constexpr char kReverbOffCannotCycle[] = "reverb off (no se puede ciclar sala)";

// Automation: index, beat as received, points after, static value.
inline constexpr char kAnchorVolume[] = "vol auto · pista {} · beat {:.1} · {} pt · v {:.2}";
inline constexpr char kAnchorPan[] = "pan auto · pista {} · beat {:.1} · {} pt · p {:.2}";
inline constexpr char kAutomationOff[] = "automation off · pista {}";  // index
inline constexpr char kVolumeLane[] = "vol";
inline constexpr char kPanLane[] = "pan";
// lane, index, beat, value, points after
inline constexpr char kPointInserted[] = "{} auto · pista {} · insert beat {:.1} val {:.2} · {} pt";
// lane, index, point, lane-off note or nothing
inline constexpr char kPointDeleted[] = "{} auto · pista {} · del #{}{}";
inline constexpr char kLaneOff[] = " · lane off";
// lane, index, point, new beat, new value
inline constexpr char kPointMoved[] = "{} auto · pista {} · pt #{} → beat {:.1} val {:.2}";

// Waveform.
inline constexpr char kWaveOpAdded[] = "onda · op en pista {}";   // index
inline constexpr char kWaveCleared[] = "onda · limpia pista {}";  // index

}  // namespace korin_editor_core::texts
