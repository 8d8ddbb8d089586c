#pragma once

#include <string_view>

namespace vistral_motion::detail {

// Stops the process with one diagnostic line: a caller's broken promise, never a user condition.
[[noreturn]] void detener(std::string_view what);

}  // namespace vistral_motion::detail
