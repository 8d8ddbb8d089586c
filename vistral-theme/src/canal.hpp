// How the toolkit stores a colour channel in 8 bits, and reads it back.
#pragma once

#include <algorithm>
#include <cstdint>

#include "plat/num.hpp"

namespace vistral_theme::detail {

// trunc(clamp(x × 255 + 0.5, 0, 255)): nearest byte, halves up, out-of-range values saturating,
// NaN as 0.
inline std::uint8_t a_byte(float x) {
  return plat::num::saturating_cast<std::uint8_t>(std::clamp(x * 255.f + 0.5f, 0.f, 255.f));
}

}  // namespace vistral_theme::detail
