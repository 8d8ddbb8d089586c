/*
 * Clamps, then cubes, so inputs outside the range give exactly 0 or 1.
 */
#include "plat/num/easing.hpp"

#include <algorithm>

namespace plat::num {

float ease_out_cubic(float t) {
  const float c = std::clamp(t, 0.f, 1.f);
  const float u = 1.f - c;
  return 1.f - u * u * u;
}

}  // namespace plat::num
