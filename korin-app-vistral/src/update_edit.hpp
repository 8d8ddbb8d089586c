// The editing half of the update: edit commands with what follows them, undo and redo, the snap
// cycle, paste at the playhead, automation anchors, the pitch scroll, the context menu, and the
// presses and drags on the piano roll and the waveform editor.
#pragma once

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// One of the editing messages (`Edit`, `CycleSnap`, `Undo`, `Redo`, `PasteAtPlayhead`,
// `AnchorVolume`, `AnchorPan`, `PitchScroll`, `ContextMenuOpen`); any other is left alone.
void edit_message(Model& model, msg::Msg message, const Cycle& cycle);

// The gestures on the two canvases (`RollPress`, `RollContextPress`, `RollDrag`, `WavePress`,
// `WaveDrag`); any other message is left alone.
void gesture_message(Model& model, msg::Msg message, const Cycle& cycle);

// Writes the whole score to the editor's save path, when it has one. A failure is only the line
// "korin · auto-save error en {path}: {err}" on the error stream; the next edit tries again.
void auto_save(const Model& model);

}  // namespace korin_app_vistral::update
