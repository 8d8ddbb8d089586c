// The built-in demo piece that korin starts with when it is given no score file.
//
//   korin_core::Score s = korin_app::demo::demo_score();  // 2 tracks, 12 notes, 8 beats
#pragma once

#include "korin_core/score.hpp"

namespace korin_app::demo {

// Tempo 120; track 0 the localized melody name with the C major scale from C4, one 0.9-beat note
// per beat (velocity 100); track 1 "bajo" with C2 G2 C2 G2 every two beats, two beats each
// (velocity 110). Identical on every call but for the melody's localized name.
korin_core::Score demo_score();

}  // namespace korin_app::demo
