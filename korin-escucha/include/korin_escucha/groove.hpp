// A three-lane drum loop (kick, snare, closed hi-hat) on a step grid, lifted from audio (onsets
// in three bands) or from a score's drum tracks, folded to the shortest period of 1 to 8 bars
// whose majority loop agrees with the bars well enough. LoopRitmo::a_track (records.hpp) turns a
// loop back into a track. `pasos` 0 is read as 16; a bar is 4 beats.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "korin_core/audio_clip.hpp"
#include "korin_core/score.hpp"
#include "korin_escucha/records.hpp"

namespace korin_escucha {

// One lane as bars of step flags.
using Compases = std::vector<std::vector<bool>>;

// Kick, snare and hi-hat.
using Carriles = std::array<Compases, 3>;

// p × M flags: step i of slot j is on when a strict majority of the bars j, j + p, j + 2p … have
// it on (a tie is off); slots without bars stay off. A period of 0 is read as 1.
std::vector<bool> plegar(const Compases& bars, std::size_t period, std::size_t steps);

// Over the three lanes, the steps on in both a bar and its folded slot ÷ the steps on in either;
// 1.0 when no step is on or M is 0. A period of 0 is read as 1.
float fidelidad_periodo(const Carriles& lanes, std::size_t period, std::size_t steps);

// Onsets above a quarter of the band's strongest flux, per step at the tempo: kick below
// 150 Hz, snare 150–2000 Hz, hi-hat above 4000 Hz; every whole bar of the clip (bar 0 always),
// at most two hours at the tempo (clamped to 1..1000 BPM for that bound). All off, one bar,
// bpm max(bpm, 1) for a tempo not above 0, a rate of 0 or no samples.
LoopRitmo deducir_ritmo_audio(const korin_core::AudioClip& clip, float bpm, std::size_t pasos);

// The notes of the percussion tracks snapped to the nearest step (kick 35–36, snare 37–41 43 45
// 47 48 50, hi-hat 42 44 46 49 51–59, other pitches ignored), over at most two hours of the
// score at its tempo; the loop's bpm is the score's tempo.
LoopRitmo deducir_ritmo_score(const korin_core::Score& score, std::size_t pasos);

}  // namespace korin_escucha
