/*
 * Steps a 64-bit state by a constant and mixes it into a draw; the other methods turn one such
 * draw into a float, a yes or no, or a signed offset.
 */
#include "korin_genesis/rng.hpp"

namespace korin_genesis {

std::uint64_t Rng::next_u64() {
  state += kGolden;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

float Rng::next_f32() {
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(next_u64() >> 40) * 0x1p-24f;
}

bool Rng::chance(float p) {
  const float f = next_f32();
  if (p < 0.f) p = 0.f;
  if (p > 1.f) p = 1.f;
  return p > f;
}

std::int32_t Rng::jitter(std::int32_t amount) {
  // Leaves the state untouched; an amount of 3 draws mod 7 and gives −3 to 3.
  if (amount <= 0) return 0;
  const std::int64_t a = amount;
  const auto modulus = static_cast<std::uint64_t>(2 * a + 1);  // at most 2^32 − 1
  return static_cast<std::int32_t>(static_cast<std::int64_t>(next_u64() % modulus) - a);
}

}  // namespace korin_genesis
