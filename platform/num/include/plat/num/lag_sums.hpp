// Sums of products over many lags at once, for autocorrelations and difference functions.
// Every sum adds its terms one by one in order of i, exactly as the plain loop written beside
// each function would, so the results are bit for bit that loop's; only the passes are shared:
// one walk over the samples serves up to 32 lags, four to a vector register.
//
//   std::vector<float> r(max_lag - min_lag);
//   plat::num::lagged_products(window, min_lag, r);  // r[j]: autocorrelation at min_lag + j
#pragma once

#include <cstddef>
#include <span>

namespace plat::num {

// out[j] = Σ x[i] · x[i + lag] for i = 0 … n − lag − 1, with lag = first_lag + j and n = x.size()
// (0 for a lag of n or more).
void lagged_products(std::span<const float> x, std::size_t first_lag, std::span<float> out);

// out[j] = Σ (x[i] − x[i + lag])² for i = 0 … n − lag − 1, with lag = first_lag + j (0 for a lag
// of n or more).
void lagged_square_differences(std::span<const float> x, std::size_t first_lag,
                               std::span<float> out);

// out[j] = Σ a[i] · b[j + i] for i = 0 … a.size() − 1: `a` against every placement along `b`,
// which must hold at least out.size() + a.size() − 1 samples.
void sliding_products(std::span<const float> a, std::span<const float> b, std::span<float> out);

}  // namespace plat::num
