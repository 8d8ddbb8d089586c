/*
 * Builds the Platform whose directory lookups answer from a given environment, and keeps one
 * shared instance, built from the process environment on first use.
 */
#include "vesk_config/platform.hpp"

#include <utility>

#include "plat/sys/dirs.hpp"
#include "shared_state.hpp"

namespace vesk_config {

std::shared_ptr<SharedState> new_shared_state() {
  return std::make_shared<SharedState>();
}

Platform platform_from_env(plat::sys::Env env) {
  Platform p;
  p.config_dir = [env] { return plat::sys::user_dir(plat::sys::UserDir::Config, "vesk", env); };
  p.state_dir = [env] {
    auto dir = plat::sys::user_dir(plat::sys::UserDir::State, "vesk", env);
    // The data directory stands in when there is no state directory; without either, the result is
    // empty.
    return dir ? dir : plat::sys::user_dir(plat::sys::UserDir::Data, "vesk", env);
  };
  return p;
}

const Platform& system_platform() {
  static const Platform platform = platform_from_env(plat::sys::Env::process());
  return platform;
}

}  // namespace vesk_config
