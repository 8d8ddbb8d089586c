// The easing curve the toolkit's animations share: the compositor's enter, exit, size and hero
// animations and the theme's tweens name this one function.
#pragma once

namespace plat::num {

// 1 − (1 − c)³ with c = t clamped to [0, 1]: steep from 0, flat towards 1, 0.875 at 0.5; NaN
// gives NaN.
float ease_out_cubic(float t);

}  // namespace plat::num
