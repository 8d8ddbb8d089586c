// Helpers the note generators share: integer velocities and new tracks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "korin_core/score.hpp"
#include "plat/num.hpp"

namespace korin_genesis::detail {

// factor × base truncated toward zero, saturating, NaN as 0. Kept in 64 bits so the offsets
// and random parts added later cannot overflow.
inline std::int64_t scaled(float factor, float base) {
  return plat::num::saturating_cast<std::int32_t>(factor * base);
}

inline std::uint8_t velocity(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 1, 127));
}

// A track with the settings every new track has.
inline korin_core::Track named_track(std::string name) {
  korin_core::Track t;
  t.name = std::move(name);
  return t;
}

}  // namespace korin_genesis::detail
