#include "plat/num/fixed.hpp"

#include <algorithm>
#include <cmath>

namespace plat::num {

std::string fixed(float x, int digits) {
  // fmt keeps the sign bit of a NaN ("-nan"); a NaN has no sign worth showing.
  if (std::isnan(x)) return "nan";
  // fmt's fixed form rounds the exact binary value, ties to even, as printf's %.Nf does.
  return fmt::format("{:.{}f}", x, std::max(digits, 0));
}

}  // namespace plat::num
