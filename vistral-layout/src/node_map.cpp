#include "vistral_layout/node_map.hpp"

#include <random>

namespace vistral_layout {

std::uint64_t random_seed() {
  static thread_local std::mt19937_64 seeds{std::random_device{}()};
  return seeds();
}

}  // namespace vistral_layout
