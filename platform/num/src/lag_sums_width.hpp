// The vector width behind plat/num/lag_sums.hpp, chosen once from the processor: four floats
// everywhere, eight with AVX2. The results are the same either way; tests run both.
#pragma once

#include <cstddef>
#include <span>

namespace plat::num::detail {

enum class Width { Four, Eight };

// Eight when the processor has AVX2, else four.
Width widest();

void lagged_products(std::span<const float> x, std::size_t first_lag, std::span<float> out,
                     Width width);
void lagged_square_differences(std::span<const float> x, std::size_t first_lag,
                               std::span<float> out, Width width);
void sliding_products(std::span<const float> a, std::span<const float> b, std::span<float> out,
                      Width width);

}  // namespace plat::num::detail
