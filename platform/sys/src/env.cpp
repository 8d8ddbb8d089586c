#include "plat/sys/env.hpp"

#include <cstdlib>
#include <string>

namespace plat::sys {

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace plat::sys
