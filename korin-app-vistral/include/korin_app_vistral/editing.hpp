// What the editing half of the update reads from the model: where a waveform press lies in beats,
// where an automation anchor goes, and the pitch a selection auditions.
//
//   update::px_to_beat(300.f, 600.f, model);  // half-way along max(score length, 8) beats
//   update::anchor_beat(model);               // selected note's start, else playhead, else 0
//   update::selected_pitch(model);            // none without a valid selection
#pragma once

#include <cstdint>
#include <optional>

#include "korin_app_vistral/appmodel.hpp"

namespace korin_app_vistral::update {

// x of a canvas `width` px wide (at least 1) as a beat of max(score length, 8) beats, the
// canvas's ends clamping it.
float px_to_beat(float x, float width, const appmodel::Model& model);

// The start of the selected note when the selection names an existing note; else the playhead
// while playback started by korin runs on a player; else 0.
float anchor_beat(const appmodel::Model& model);

// The pitch of the selected note; none when nothing, or a note that no longer exists, is selected.
std::optional<std::uint8_t> selected_pitch(const appmodel::Model& model);

}  // namespace korin_app_vistral::update
