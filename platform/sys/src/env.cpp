#include "plat/sys/env.hpp"

#include <cstdlib>

namespace plat::sys {

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

EnvLookup fixed_env(std::vector<std::pair<std::string, std::string>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    for (const auto& [n, v] : vars)
      if (n == name) return v;
    return std::nullopt;
  };
}

}  // namespace plat::sys
