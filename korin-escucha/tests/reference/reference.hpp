// The listening analysis as it was first written: one straightforward loop per definition, one
// Goertzel filter and one lag at a time, on one thread. Kept for the tests only, as the reference
// the library's faster paths must match.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/dsp.hpp"
#include "korin_escucha/records.hpp"

namespace korin_escucha::reference {

BandEnergies band_energies(std::span<const float> samples, std::uint32_t sample_rate,
                           std::size_t hop);
OnsetEnvelope onset_envelope(std::span<const float> samples, std::uint32_t sample_rate,
                             std::size_t hop);
Chroma chroma_audio(std::span<const float> samples, std::uint32_t sample_rate);
std::optional<PitchEstimate> yin_pitch(std::span<const float> samples, std::uint32_t sample_rate,
                                       float lowest_hz, float highest_hz, float threshold);

std::vector<AcordeEnTiempo> deducir_acordes_audio(const korin_core::AudioClip& clip, float bpm,
                                                  float beats_por_acorde);
LoopRitmo deducir_ritmo_audio(const korin_core::AudioClip& clip, float bpm, std::size_t pasos);
// deducir on audio with the default context.
Deduccion deducir_audio(const korin_core::AudioClip& clip);
std::vector<korin_core::ScoreNote> tararear_a_notas(const korin_core::AudioClip& clip,
                                                    float tempo_bpm);

}  // namespace korin_escucha::reference
