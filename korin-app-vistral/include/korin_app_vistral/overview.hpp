// The waveform envelope the arrangement overview and the waveform editor draw for a track shown
// as a waveform. Toolkit-free: the update computes it, the screens only read the stored list.
//
//   model.onda_peaks[i] = overview::compute_onda_peaks(model.editor.score, i);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "korin_core/score.hpp"

namespace korin_app_vistral::overview {

inline constexpr std::size_t kPeakBuckets = 1600;
inline constexpr std::uint32_t kPeakRate = 16000;  // frames a second of the envelope's render

// kPeakBuckets values in 0..1 over the track's rendered length: the largest absolute sample of
// its notes (rendered alone by the oscillators, gain edits applied) and of its audio clip
// (resampled, shifted and placed as playback places it, even on a muted track) in each bucket,
// scaled so the largest is 1. All zeros for an index past the tracks or a silent track.
std::vector<float> compute_onda_peaks(const korin_core::Score& score, std::size_t track);

}  // namespace korin_app_vistral::overview
