/*
 * Finds the configuration folder and preferred locale through an environment lookup. The variables
 * are read when the callbacks run, not when the Platform is made.
 */
#include "loqen_localize/platform.hpp"

#include <utility>

#include "plat/sys/dirs.hpp"

namespace loqen_localize {

namespace {

std::optional<std::string> non_empty(const EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// "es_PE.UTF-8@euro" -> "es-PE"; "C" and "POSIX" are no locale.
std::optional<std::string> posix_to_bcp47(std::string value) {
  // Without either character the search gives npos and the whole value is kept.
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
  for (char& c : value)
    if (c == '_') c = '-';
  return value;
}

}  // namespace

Platform platform_from_env(EnvLookup env) {
  Platform p;
  p.config_dir = [env](std::string_view app) {
    return plat::sys::user_dir(plat::sys::UserDir::Config, app, env);
  };
  p.user_locale = [env]() -> std::optional<std::string> {
    for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      // The first non-empty variable decides alone: with LC_ALL=C and LANG=es_PE.UTF-8 the result
      // is no locale.
      if (auto value = non_empty(env, name)) return posix_to_bcp47(std::move(*value));
    }
    return std::nullopt;
  };
  return p;
}

Platform system_platform() {
  return platform_from_env(plat::sys::Env::process());
}

}  // namespace loqen_localize
