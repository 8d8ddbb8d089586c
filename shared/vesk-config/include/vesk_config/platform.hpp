// What the configuration asks of the machine, as one value that tests replace: they point it at
// temporary directories, set its clocks, and never touch the process environment.
//
// A Platform also carries the state the library keeps between calls (the recording-clock cache,
// the mains-power cache, the last drift step). Copies share it; a Platform built anew starts
// without it, so each test's platform starts fresh while the system's lives for the process.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "plat/fswatch.hpp"
#include "plat/sys/atomic_file.hpp"
#include "plat/sys/clock.hpp"
#include "plat/sys/env.hpp"

namespace vesk_config {

struct SharedState;
std::shared_ptr<SharedState> new_shared_state();

struct Platform {
  // vesk's per-user configuration directory, asked afresh on every use; none without a home.
  std::function<std::optional<std::filesystem::path>()> config_dir;
  // Where the recording clock lives: vesk's state directory, else its local data directory.
  std::function<std::optional<std::filesystem::path>()> state_dir;
  plat::sys::WallClock wall_clock = plat::sys::system_wall_clock();
  plat::sys::MonotonicClock monotonic_clock = plat::sys::system_monotonic_clock();
  // The kernel's power-supply interface: one folder per supply with "type" and "online".
  std::filesystem::path power_supply_root = "/sys/class/power_supply";
  // How the watcher follows the configuration directory (the poll interval applies only where
  // inotify cannot be set up, unless polling is forced).
  plat::fswatch::Options watch = {};
  std::shared_ptr<SharedState> shared = new_shared_state();
  // Puts a save's written temporary in place of its file (AtomicFile::publish). Tests put one in
  // its place that fails, to see what a save leaves then.
  std::function<std::expected<void, std::error_code>(plat::sys::AtomicFile&)> publish =
      [](plat::sys::AtomicFile& file) { return file.publish(); };
};

// Directories by the XDG rules over `env` (plat::sys::user_dir with the application "vesk"); the
// machine's clocks.
Platform platform_from_env(plat::sys::Env env);

// The process's own, used by the operations that take no platform.
const Platform& system_platform();

}  // namespace vesk_config
