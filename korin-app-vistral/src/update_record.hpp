// Keyboard takes in the update: a take started and stopped, its notes pressed and released,
// its backing toggled and its octave moved.
#pragma once

#include "update_cycle.hpp"

namespace korin_app_vistral::update {

// One of `RecordToggle`, `RecordNoteOn`, `RecordNoteOff`, `RecordBackingToggle` and
// `RecordOctave`; any other message is left alone. All but the toggle do nothing without a take.
void record_message(Model& model, msg::Msg message);

}  // namespace korin_app_vistral::update
