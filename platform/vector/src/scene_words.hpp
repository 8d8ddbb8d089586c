// The scene's streams store positions and counts as 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::vector::detail {

inline std::uint32_t u32(std::size_t n) {
  return static_cast<std::uint32_t>(n);
}

}  // namespace plat::vector::detail
