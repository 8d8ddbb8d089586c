// What the building operations read from their material alike: the tempo of a recording, a key
// profile of notes and where the notes end.
#pragma once

#include <span>

#include "korin_core/audio_clip.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/dsp.hpp"

namespace korin_escucha::detail {

// The tempo of the clip's onsets at 10 ms hops, within 60..180 BPM; non-finite samples read as 0.
float tempo_de_clip(const korin_core::AudioClip& clip);

// max(velocity ÷ 127, 0.05) × duration at each note's pitch class; a negative or NaN duration
// weighs 0.
Chroma perfil_de_notas(std::span<const korin_core::ScoreNote> notes);

// The largest start + duration, never below 0; NaN ends skipped.
float fin_de_notas(std::span<const korin_core::ScoreNote> notes);

}  // namespace korin_escucha::detail
