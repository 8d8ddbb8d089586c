#include "vesk_config/platform.hpp"

#include <utility>

#include "plat/sys/dirs.hpp"

namespace vesk_config {

Platform platform_from_env(plat::sys::EnvLookup env) {
  Platform p;
  p.config_dir = [env = std::move(env)] {
    return plat::sys::user_dir(plat::sys::UserDir::Config, "vesk", env);
  };
  return p;
}

const Platform& system_platform() {
  static const Platform platform = platform_from_env(plat::sys::process_env());
  return platform;
}

}  // namespace vesk_config
