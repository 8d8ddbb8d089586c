// The one call that turns a piece into a tempo, timed chords and a drum loop. Never fails:
// silent or very short audio gives 120 BPM, no chords and an all-off one-bar loop.
#pragma once

#include "korin_escucha/records.hpp"

namespace korin_escucha {

// deducir_con with the default Contexto (tempo inferred, 16 steps, 4-beat chord windows).
Deduccion deducir(const Pieza& pieza);

// Audio: the context's tempo as given, else inferred from the onset envelope (10 ms hops,
// 60..180 BPM); non-finite samples are read as 0. Score: its own tempo, the context's ignored.
// Chords and groove are then deduced independently at that tempo.
Deduccion deducir_con(const Pieza& pieza, const Contexto& contexto);

}  // namespace korin_escucha
