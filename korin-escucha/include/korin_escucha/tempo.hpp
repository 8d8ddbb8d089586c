// Tempo from an onset envelope, by autocorrelation over a range of tempos.
#pragma once

#include "korin_escucha/dsp.hpp"

namespace korin_escucha {

// inferir_tempo_en over 60..180 BPM.
float inferir_tempo(const OnsetEnvelope& envelope);

// The lag of highest mean autocorrelation between the lags of `highest_bpm` and `lowest_bpm`
// (a tie goes to the shorter lag, the faster tempo), as BPM clamped to the range. 120.0 for
// fewer than 8 values, no positive time step, an empty lag range or no onsets. Callers pass
// lowest ≤ highest.
float inferir_tempo_en(const OnsetEnvelope& envelope, float lowest_bpm, float highest_bpm);

}  // namespace korin_escucha
