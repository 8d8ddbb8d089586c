#include "plat/num/fixed.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace plat::num {

std::string fixed(float x, int digits) {
  // A NaN has no sign worth showing ("-nan").
  if (std::isnan(x)) return "nan";
  const int n = std::max(digits, 0);
  // to_chars writes as printf's %.Nf does, from the exact binary value with ties to even,
  // without a format string to parse: sliders and status lines write one per frame and row.
  // A float has at most 39 integer digits; a sign and a point make the rest of the room.
  constexpr int kMostDigits = 64;
  if (n <= kMostDigits) {
    char buf[48 + kMostDigits];
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, n);
    if (written.ec == std::errc{}) return std::string(buf, written.ptr);
  }
  return fmt::format("{:.{}f}", x, n);
}

}  // namespace plat::num
