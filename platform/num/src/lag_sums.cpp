#include "plat/num/lag_sums.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace plat::num {

namespace {

typedef float V4 __attribute__((vector_size(16)));

V4 load4(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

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

template <Term T>
V4 term4(V4 a, V4 b) {
  if constexpr (T == Term::Product) {
    return a * b;
  } else {
    const V4 d = a - b;
    return d * d;
  }
}

// Lanes j = 0 … W−1 (W = 4 · V) of out: lane j sums term(a[i], b[j + i]) for i below `common`,
// the count every lane has, with V vector accumulators side by side. Each lane still adds its
// terms in order of i.
template <Term T, std::size_t V>
void shared_pass(const float* a, const float* b, std::size_t common, float* out) {
  V4 acc[V] = {};
  for (std::size_t i = 0; i < common; ++i) {
    const V4 s = {a[i], a[i], a[i], a[i]};
    for (std::size_t v = 0; v < V; ++v)
      acc[v] += term4<T>(s, load4(b + i + 4 * v));
  }
  std::memcpy(out, acc, sizeof acc);
}

// out[j] = Σ term(a[i], b[j + i]) for i < length − shrink · j. With shrink 1 the count drops by
// one a lane (lags of one signal); with 0 every lane has `length` terms (a sliding window). Every
// read stays below b + out.size() − 1 + length − shrink · (out.size() − 1).
template <Term T>
void lane_sums(const float* a, const float* b, std::size_t length, std::size_t shrink,
               std::span<float> out) {
  std::size_t j = 0;
  auto block = [&]<std::size_t V>() {
    constexpr std::size_t W = 4 * V;
    const std::size_t last = length - shrink * (j + W - 1);  // the fewest terms of the block
    shared_pass<T, V>(a, b + j, last, &out[j]);
    // Lanes with more terms finish them one by one, still in order of i.
    for (std::size_t k = 0; k < W; ++k) {
      const std::size_t own = length - shrink * (j + k);
      float sum = out[j + k];
      for (std::size_t i = last; i < own; ++i)
        sum += term<T>(a[i], b[j + k + i]);
      out[j + k] = sum;
    }
    j += W;
  };
  while (out.size() - j >= 32)
    block.template operator()<8>();
  while (out.size() - j >= 4)
    block.template operator()<1>();
  for (; j < out.size(); ++j) {
    float sum = 0.f;
    for (std::size_t i = 0; i < length - shrink * j; ++i)
      sum += term<T>(a[i], b[j + i]);
    out[j] = sum;
  }
}

template <Term T>
void lagged(std::span<const float> x, std::size_t first_lag, std::span<float> out) {
  const std::size_t n = x.size();
  // Lags of n or more have no terms.
  const std::size_t with_terms = first_lag < n ? std::min(out.size(), n - first_lag) : 0;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(with_terms), out.end(), 0.f);
  if (with_terms == 0) return;
  lane_sums<T>(x.data(), x.data() + first_lag, n - first_lag, 1, out.first(with_terms));
}

}  // namespace

void lagged_products(std::span<const float> x, std::size_t first_lag, std::span<float> out) {
  lagged<Term::Product>(x, first_lag, out);
}

void lagged_square_differences(std::span<const float> x, std::size_t first_lag,
                               std::span<float> out) {
  lagged<Term::SquareDifference>(x, first_lag, out);
}

void sliding_products(std::span<const float> a, std::span<const float> b, std::span<float> out) {
  if (out.empty()) return;
  assert(b.size() + 1 >= out.size() + a.size());
  lane_sums<Term::Product>(a.data(), b.data(), a.size(), 0, out);
}

}  // namespace plat::num
