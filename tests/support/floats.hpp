// The non-finite floats tests feed to the code under test.
#pragma once

#include <limits>

namespace korin_test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace korin_test
