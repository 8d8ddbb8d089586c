// Numeric helpers: conversions that stay defined for every input, and the rounding and
// modulo the system means when it says "round" and "mod".
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

namespace plat::num {

// Float to integer as the system converts: NaN gives 0, values beyond the target's range give
// its nearest bound, anything else is truncated toward zero. A plain cast would be undefined
// for NaN and out-of-range values.
template <std::integral Int, std::floating_point F>
constexpr Int saturating_cast(F x) {
  using L = std::numeric_limits<Int>;
  const double v = static_cast<double>(x);
  if (std::isnan(v)) return 0;
  // 2^digits is exact in a double and is the first value past the top of Int.
  const double top = std::ldexp(1.0, L::digits);
  if (v >= top) return L::max();
  if constexpr (L::is_signed) {
    if (v < -top) return L::min();
  } else {
    if (v <= -1.0) return 0;
  }
  return static_cast<Int>(v);
}

// Integer to a narrower integer: values beyond the target's range give its nearest bound.
template <std::integral To, std::integral From>
constexpr To saturating_narrow(From x) {
  using L = std::numeric_limits<To>;
  if (std::cmp_less(x, L::min())) return L::min();
  if (std::cmp_greater(x, L::max())) return L::max();
  return static_cast<To>(x);
}

// Rounds halves away from zero (2.5 → 3, −2.5 → −3).
template <std::floating_point F>
constexpr F round_half_away(F x) {
  return std::round(x);
}

// round_half_away, then saturating_cast.
template <std::integral Int, std::floating_point F>
constexpr Int saturating_round(F x) {
  return saturating_cast<Int>(std::round(x));
}

// a mod n into 0..n−1 for n > 0, whatever the sign of a.
template <std::integral Int>
constexpr Int mod_floor(Int a, Int n) {
  Int r = static_cast<Int>(a % n);
  if (r < 0) r = static_cast<Int>(r + n);
  return r;
}

}  // namespace plat::num
