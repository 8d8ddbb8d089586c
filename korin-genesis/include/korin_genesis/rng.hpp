// The seeded SplitMix64 generator behind every random choice of generation. A piece is
// reproducible only if each generator draws in its documented order, so every operation here
// states how many draws it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ranges>

namespace korin_genesis {

struct Rng {
  static constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15;

  std::uint64_t state = 0;  // wraps modulo 2^64

  // state = seed + golden increment, so the first draw is the second output of the published
  // SplitMix64 sequence for that seed.
  static Rng make(std::uint64_t seed) { return Rng{seed + kGolden}; }

  // One SplitMix64 step.
  std::uint64_t next_u64();

  // One draw: its top 24 bits × 2^−24, a multiple of 2^−24 in [0, 1).
  float next_f32();

  // One draw f, always; then whether p clamped to 0..1 exceeds f. A NaN p is false.
  bool chance(float p);

  // 0 and no draw when amount ≤ 0; else one draw d and (d mod (2·amount + 1)) − amount, in
  // −amount..=amount for every amount up to INT32_MAX.
  std::int32_t jitter(std::int32_t amount);

  // One draw d; the element at d mod size. The list (any random-access range) must not be empty.
  template <std::ranges::random_access_range List>
  const auto& pick(const List& items) {
    const auto n = static_cast<std::uint64_t>(std::ranges::size(items));
    return std::ranges::begin(items)[static_cast<std::ptrdiff_t>(next_u64() % n)];
  }

  bool operator==(const Rng&) const = default;
};

}  // namespace korin_genesis
