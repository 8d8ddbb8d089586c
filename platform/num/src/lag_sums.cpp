#include "plat/num/lag_sums.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "lag_sums_width.hpp"

namespace plat::num {

namespace {

// Vectors of four floats everywhere; of eight where the processor has AVX2. Either way every lane
// holds its own sum, so the results do not depend on which one runs.
typedef float V4 __attribute__((vector_size(16)));
typedef float V8 __attribute__((vector_size(32)));

enum class Term { Product, SquareDifference };

template <Term T>
float term(float a, float b) {
  if constexpr (T == Term::Product) {
    return a * b;
  } else {
    const float d = a - b;
    return d * d;
  }
}

// Lanes j = 0 … V · lanes-per-vector − 1 of out: lane j sums term(a[i], b[j + i]) for i below
// `common`, the count every lane has, with V vector accumulators side by side. Each lane still
// adds its terms in order of i.
template <Term T, class Vec, std::size_t V>
[[gnu::always_inline]] inline void shared_pass(const float* a, const float* b, std::size_t common,
                                               float* out) {
  // Vectors stay inside this function: passed by value across a call, the eight-float ones
  // would depend on the caller's instruction set.
  constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);
  Vec acc[V] = {};
  for (std::size_t i = 0; i < common; ++i) {
    Vec s = {};
    for (std::size_t k = 0; k < kLanes; ++k) {
      s[k] = a[i];
    }
    // Unrolled, so the accumulators live in registers.
#pragma GCC unroll 8
    for (std::size_t v = 0; v < V; ++v) {
      Vec y = {};
      std::memcpy(&y, b + i + kLanes * v, sizeof y);
      if constexpr (T == Term::Product) {
        acc[v] += s * y;
      } else {
        const Vec d = s - y;
        acc[v] += d * d;
      }
    }
  }
  std::memcpy(out, acc, sizeof acc);
}

// Lanes j … j + W − 1 (W = V vectors' worth) with shared_pass, then the terms past the block's
// shortest count lane by lane, still in order of i; j moves past the block.
template <Term T, class Vec, std::size_t V>
[[gnu::always_inline]] inline void block(const float* a, const float* b, std::size_t length,
                                         std::size_t shrink, std::span<float> out, std::size_t& j) {
  constexpr std::size_t W = V * sizeof(Vec) / sizeof(float);
  const std::size_t last = length - shrink * (j + W - 1);  // the fewest terms of the block
  shared_pass<T, Vec, V>(a, b + j, last, &out[j]);
  for (std::size_t k = 0; k < W; ++k) {
    const std::size_t own = length - shrink * (j + k);
    float sum = out[j + k];
    for (std::size_t i = last; i < own; ++i)
      sum += term<T>(a[i], b[j + k + i]);
    out[j + k] = sum;
  }
  j += W;
}

// out[j] = Σ term(a[i], b[j + i]) for i < length − shrink · j. With shrink 1 the count drops by
// one a lane (lags of one signal); with 0 every lane has `length` terms (a sliding window). Every
// read stays below b + out.size() − 1 + length − shrink · (out.size() − 1).
template <Term T, class Vec>
[[gnu::always_inline]] inline void lane_sums_of(const float* a, const float* b, std::size_t length,
                                                std::size_t shrink, std::span<float> out) {
  constexpr std::size_t kLanes = sizeof(Vec) / sizeof(float);
  std::size_t j = 0;
  while (out.size() - j >= 8 * kLanes)
    block<T, Vec, 8>(a, b, length, shrink, out, j);
  while (out.size() - j >= kLanes)
    block<T, Vec, 1>(a, b, length, shrink, out, j);
  for (; j < out.size(); ++j) {
    float sum = 0.f;
    for (std::size_t i = 0; i < length - shrink * j; ++i)
      sum += term<T>(a[i], b[j + i]);
    out[j] = sum;
  }
}

template <Term T>
void lane_sums_sse(const float* a, const float* b, std::size_t length, std::size_t shrink,
                   std::span<float> out) {
  lane_sums_of<T, V4>(a, b, length, shrink, out);
}

template <Term T>
__attribute__((target("avx2"))) void lane_sums_avx2(const float* a, const float* b,
                                                    std::size_t length, std::size_t shrink,
                                                    std::span<float> out) {
  lane_sums_of<T, V8>(a, b, length, shrink, out);
}

template <Term T>
void lane_sums(const float* a, const float* b, std::size_t length, std::size_t shrink,
               std::span<float> out, detail::Width width) {
  if (width == detail::Width::Eight) return lane_sums_avx2<T>(a, b, length, shrink, out);
  lane_sums_sse<T>(a, b, length, shrink, out);
}

template <Term T>
void lagged(std::span<const float> x, std::size_t first_lag, std::span<float> out,
            detail::Width width) {
  const std::size_t n = x.size();
  // Lags of n or more have no terms.
  const std::size_t with_terms = first_lag < n ? std::min(out.size(), n - first_lag) : 0;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(with_terms), out.end(), 0.f);
  if (with_terms == 0) return;
  lane_sums<T>(x.data(), x.data() + first_lag, n - first_lag, 1, out.first(with_terms), width);
}

}  // namespace

namespace detail {

Width widest() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? Width::Eight : Width::Four;
}

void lagged_products(std::span<const float> x, std::size_t first_lag, std::span<float> out,
                     Width width) {
  lagged<Term::Product>(x, first_lag, out, width);
}

void lagged_square_differences(std::span<const float> x, std::size_t first_lag,
                               std::span<float> out, Width width) {
  lagged<Term::SquareDifference>(x, first_lag, out, width);
}

void sliding_products(std::span<const float> a, std::span<const float> b, std::span<float> out,
                      Width width) {
  if (out.empty()) return;
  assert(b.size() + 1 >= out.size() + a.size());
  lane_sums<Term::Product>(a.data(), b.data(), a.size(), 0, out, width);
}

}  // namespace detail

void lagged_products(std::span<const float> x, std::size_t first_lag, std::span<float> out) {
  detail::lagged_products(x, first_lag, out, detail::widest());
}

void lagged_square_differences(std::span<const float> x, std::size_t first_lag,
                               std::span<float> out) {
  detail::lagged_square_differences(x, first_lag, out, detail::widest());
}

void sliding_products(std::span<const float> a, std::span<const float> b, std::span<float> out) {
  detail::sliding_products(a, b, out, detail::widest());
}

}  // namespace plat::num
