/*
 * Supplies hash seeds and the fatal exit for absent ids; each thread owns its generator, so
 * drawing the next seed needs no lock.
 */
#include "vistral_layout/node_map.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <random>

#include "plat/sys/diag.hpp"

namespace vistral_layout {

std::uint64_t random_seed() {
  static thread_local std::mt19937_64 seeds{std::random_device{}()};
  return seeds();
}

void missing_node(NodeId id) {
  plat::sys::write_line(plat::sys::Stream::Err,
                        fmt::format("vistral-layout: el nodo {} no está en el mapa", id));
  std::abort();
}

}  // namespace vistral_layout
