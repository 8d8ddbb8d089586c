// Environment variables reach code as a lookup that tests replace.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat::sys {

// The value of a variable, or none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Looks variables up in the process environment.
EnvLookup process_env();

}  // namespace plat::sys
