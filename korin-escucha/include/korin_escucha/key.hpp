// Key from a pitch-class profile, by correlation with the Krumhansl–Kessler key profiles.
#pragma once

#include <span>

#include "korin_core/chord.hpp"
#include "korin_core/scale.hpp"
#include "korin_escucha/dsp.hpp"

namespace korin_escucha {

// Pearson correlation of two twelve-bin profiles; 0 when either is constant.
float correlacion(const Chroma& a, const Chroma& b);

// Scale::major or Scale::natural_minor on the best-correlated of the 24 keys, tried C major,
// C minor, C# major … B minor; ties go to the earlier key. C major for a profile summing below
// 1e-9.
korin_core::Scale inferir_tonalidad(const Chroma& profile);

// 2 on each chord's root plus 1 on every chord tone (the root included).
Chroma perfil_de_acordes(std::span<const korin_core::Chord> chords);

}  // namespace korin_escucha
