// Whether a command changed the score: every field compared, floats by bit pattern. Unlike
// score equality a NaN equals itself here, so a NaN sample does not make every command look
// like a change (and wipe redo); a sign change of zero counts as a change.
#pragma once

#include "korin_core/score.hpp"

namespace korin_editor_core {

bool same_score(const korin_core::Score& a, const korin_core::Score& b);

}  // namespace korin_editor_core
