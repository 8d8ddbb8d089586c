// The easing curves animations pass around as plain function pointers: they map progress in
// [0, 1] to eased progress, clamping first.
//
//   Tween{.start = now, .duration = 80ms, .easing = motion::ease_out_cubic, .from = 0, .to = 1}
#pragma once

#include "plat/num/easing.hpp"

namespace vistral_theme::motion {

// 1 − (1 − c)³ with c = t clamped to [0, 1]: steep from 0, flat towards 1, 0.875 at 0.5; NaN gives
// NaN. The compositor's curve too, so that both name one function.
using plat::num::ease_out_cubic;

// t clamped to [0, 1]; NaN gives NaN.
float linear(float t);

}  // namespace vistral_theme::motion
