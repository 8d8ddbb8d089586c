#include "plat/sys/env.hpp"

#include <cstdlib>
#include <memory>
#include <utility>

#include "plat/unicode.hpp"

namespace plat::sys {

Env Env::process() {
  return Env([](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

Env Env::of(std::map<std::string, std::string, std::less<>> vars) {
  auto table =
      std::make_shared<const std::map<std::string, std::string, std::less<>>>(std::move(vars));
  return Env([table](std::string_view name) -> std::optional<std::string> {
    const auto it = table->find(name);
    if (it == table->end()) return std::nullopt;
    return it->second;
  });
}

std::optional<std::string> Env::get(std::string_view name) const {
  auto value = source_(name);
  if (value && !plat::unicode::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace plat::sys
