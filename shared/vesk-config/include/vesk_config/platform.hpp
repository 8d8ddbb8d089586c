// What the configuration asks of the machine, as one value that tests replace: they point it at
// a temporary directory and never touch the process environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "plat/sys/env.hpp"

namespace vesk_config {

struct Platform {
  // vesk's per-user configuration directory, asked afresh on every use; none without a home.
  std::function<std::optional<std::filesystem::path>()> config_dir;
};

// Directories by the XDG rules over `env` (plat::sys::user_dir with the application "vesk").
Platform platform_from_env(plat::sys::EnvLookup env);

// The process's own, used by the operations that take no platform.
const Platform& system_platform();

}  // namespace vesk_config
