// The track editor's waveform editor, screen 2 for a track shown as a waveform: six gain-edit
// buttons, a label naming the track and the selection, and a canvas drawing the track's peaks
// over the score's beat axis with the selection, a 4-beat grid and the playhead. The update keeps
// the selection; presses and drags on the canvas become `WavePress` and `WaveDrag`.
//
//   MsgView content = waveedit::body(model, theme);
//   waveedit::paint_wave(scene, rect, peaks, 8.f, span, selection, playhead, colour);
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "korin_app_vistral/screens.hpp"

namespace korin_app_vistral::waveedit {

using Selection = std::pair<float, float>;  // beats, a ≤ b

// A selection acts only once a drag has widened it past 0.001 beat: a press leaves a zero-width
// one behind.
bool selection_counts(const std::optional<Selection>& selection);

// How far the track's sound reaches in beats: the later of its last note's end and its audio
// clip's end (the tempo floored as the score's duration floors it; a clip of rate 0 has no end),
// at least 0.01; 0.01 for an index past the tracks. A voice take or an imported WAV has no notes,
// and its waveform and whole-track edits must still cover the clip.
float track_span(const korin_core::Score& score, std::size_t index);

// One edit button: 104 × 26, the standard button in the theme's button colours.
MsgView wbtn(std::string_view label, const vistral_theme::Theme& theme, msg::Msg on_click);

// The canvas: the selection (when it counts), the grid every 4 beats up to beat 512, the centre
// line, the peaks spread over the track span one column a pixel in `colour` at alpha 175, and the
// playhead when it lies on the canvas. Nothing on a canvas at most 1 px wide or high.
void paint_wave(plat::vector::Scene& scene, vistral_compositor::PaintRect rect,
                std::span<const float> peaks, float visible_beats, float span,
                const std::optional<Selection>& selection, std::optional<float> playhead,
                paint::TrackColour colour);

}  // namespace korin_app_vistral::waveedit
