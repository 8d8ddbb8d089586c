// One chord per time window, from audio (chroma) or from a score (a weighted pitch-class
// histogram of its non-drum tracks); the percussion test; a diatonic harmonisation of a melody;
// timed chords back to a track of block chords. A window length ≤ 0 is read as 4 beats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/chord.hpp"
#include "korin_core/scale.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/dsp.hpp"
#include "korin_escucha/records.hpp"

namespace korin_escucha {

// The best of the 12 roots × (major, minor, diminished, augmented, dominant 7, minor 7,
// major 7) by mean chord-tone energy minus 0.45 × mean energy outside; ties go to the lower
// root, then the earlier quality. None when the bins sum below 1e-9.
std::optional<korin_core::Chord> acorde_de_chroma(const Chroma& chroma);

// A chord per whole window of `beats_por_acorde` beats at the tempo (a trailing partial window
// is not analysed), timed on the window grid; windows without a chord add nothing. Empty for a
// rate of 0, a tempo not above 0, no samples or a window of 0 samples or longer than the clip.
std::vector<AcordeEnTiempo> deducir_acordes_audio(const korin_core::AudioClip& clip, float bpm,
                                                  float beats_por_acorde);

// A chord per window over the non-percussion tracks (muted ones included), windows starting at
// k × the window length while below the longest such track's end − 0.001; at most two hours of
// the score at its tempo are read. Empty when every track is percussion.
std::vector<AcordeEnTiempo> deducir_acordes_score(const korin_core::Score& score,
                                                  float beats_por_acorde);

// A name holding "bat", "drum", "perc" or "ritmo" (any case), or at least 4 notes of which more
// than 70 % lie in 35..59.
bool es_percusion(const korin_core::Track& track);

// The triad on degree 0..6 of the scale that best fits each window of the melody (the root
// weighs 1.5), windows while below total − 0.001; a window without notes repeats the previous
// chord, the first one the tonic triad; without notes every window holds the tonic triad. Empty
// when the total leaves no window, or is not finite (the list would never end).
std::vector<AcordeEnTiempo> armonizar_diatonico(std::span<const korin_core::ScoreNote> notes,
                                                const korin_core::Scale& scale,
                                                float beats_por_acorde, float total_beats);

// "Acordes": each chord voiced at the octave, velocity 80, lasting until the next chord (the
// last one the window length), at least 0.1 beats.
korin_core::Track acordes_a_track(std::span<const AcordeEnTiempo> chords, std::int32_t octave,
                                  float beats_por_acorde);

}  // namespace korin_escucha
