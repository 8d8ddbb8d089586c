// The process environment as an injectable lookup, so code that reads variables can be tested
// without touching the real environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::sys {

// A variable's value as raw bytes (not necessarily UTF-8), or none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads the process environment at each call.
EnvLookup process_env();

// Answers from a fixed list of (name, value) pairs; other names are not set.
EnvLookup fixed_env(std::vector<std::pair<std::string, std::string>> vars);

}  // namespace plat::sys
