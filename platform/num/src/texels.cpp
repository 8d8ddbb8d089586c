/*
 * Swaps bytes within texels, four texels per step, then singly for the rest.
 */
#include "plat/num/texels.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plat::num {

void swap_red_blue(std::span<const std::byte> src, std::span<std::byte> dst) {
  // 0xAARRGGBB becomes 0xAABBGGRR; the same arithmetic serves one word or four lanes.
  const auto swap = [](auto p) {
    return (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
  };
  using Texels4 = std::uint32_t __attribute__((vector_size(16)));
  const std::size_t count = std::min(src.size(), dst.size()) / 4;
  const std::byte* from = src.data();
  std::byte* to = dst.data();
  std::size_t k = 0;
  // Each group is loaded whole before being stored, so dst may be src.
  for (; k + 4 <= count; k += 4) {
    Texels4 p;
    std::memcpy(&p, from + k * 4, sizeof p);
    p = swap(p);
    std::memcpy(to + k * 4, &p, sizeof p);
  }
  for (; k < count; ++k) {
    std::uint32_t p;
    std::memcpy(&p, from + k * 4, 4);
    p = swap(p);
    std::memcpy(to + k * 4, &p, 4);
  }
}

}  // namespace plat::num
