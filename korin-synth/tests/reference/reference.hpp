// The oscillator renderer and the voice processing as first written: straightforward loops, one
// note, lag and grain at a time, on one thread. Kept for the tests only, as the reference the
// library's faster paths must match.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "korin_synth/audio.hpp"
#include "korin_synth/renderer.hpp"
#include "korin_synth/voice.hpp"

namespace korin_synth::reference {

// OscRenderer::render.
audio::AudioBuffer render(const renderer::OscRenderer& renderer, const korin_core::Score& score);

std::optional<float> detect_pitch_hz(std::span<const float> samples, std::uint32_t sample_rate);
std::optional<float> local_period(std::span<const float> samples, std::size_t centre,
                                  std::size_t min_lag, std::size_t max_lag);
voice::PitchMarks pitch_marks(std::span<const float> samples, std::uint32_t sample_rate);
std::vector<float> psola_synth(std::span<const float> samples, std::span<const std::size_t> marks,
                               std::span<const float> periods, std::span<const float> ratios,
                               float formant_factor);
std::vector<float> psola_shift(std::span<const float> samples, std::uint32_t sample_rate,
                               float pitch_semitones, float formant_semitones);
std::vector<float> pitch_shift(std::span<const float> samples, float semitones);
std::vector<float> autotune(std::span<const float> samples, std::uint32_t sample_rate,
                            const std::optional<korin_core::Scale>& scale, float strength,
                            float retune_ms);

}  // namespace korin_synth::reference
