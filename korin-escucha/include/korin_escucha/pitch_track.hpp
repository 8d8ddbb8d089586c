// A monophonic clip (humming, singing, one instrument) transcribed into notes at a tempo.
#pragma once

#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/score.hpp"

namespace korin_escucha {

// yin_pitch every 10 ms over windows of max(40 ms, 2048 samples) (70–1200 Hz, threshold
// 0.15); frames with confidence ≥ 0.6 are voiced at the nearest MIDI note; a frame between two
// voiced ones takes the middle of the three pitches; runs of one pitch lasting at least 0.07 s
// become notes from beat 0 at the clip's first sample, velocity mean window RMS × 508 clamped
// to 1..127. Empty for a tempo not above 0, a rate of 0, or a clip shorter than 50 ms or than
// one window. Non-finite samples are read as 0.
std::vector<korin_core::ScoreNote> tararear_a_notas(const korin_core::AudioClip& clip,
                                                    float tempo_bpm);

}  // namespace korin_escucha
