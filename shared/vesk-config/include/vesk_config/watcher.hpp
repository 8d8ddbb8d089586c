// ConfigWatcher: calls back with a freshly loaded record after config.json or context.json
// changes (credenciales.json alone wakes nothing), once a burst of changes has been quiet for
// 200 ms; and, while colour drift is on, whenever the drift step changes, without a file change.
//
// Two directory notifiers feed one thread, named "vesk-config-deb" (Linux keeps 15 bytes of the
// name), which is the only caller of the callback; calls never overlap. Dropping the watcher
// stops the notifiers, closes the channel and waits for the thread, which is at most the
// callback it may be running; a drop from inside the callback does not wait for itself.
//
//   auto w = vesk_config::ConfigWatcher::spawn([](VeskConfig c) { apply(c.entrada); });
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

#include "vesk_config/config.hpp"
#include "vesk_config/reloj.hpp"

namespace vesk_config {

class ConfigWatcher {
 public:
  using Callback = std::function<void(VeskConfig)>;

  // Creates the configuration directory when missing. Fails without a configuration directory,
  // when a notifier cannot start (nothing keeps running then), or when the thread cannot.
  static std::expected<ConfigWatcher, ConfigError> spawn(
      Callback callback, const Platform& platform = system_platform());

  ConfigWatcher(ConfigWatcher&&) noexcept;
  ConfigWatcher& operator=(ConfigWatcher&&) noexcept;
  ~ConfigWatcher();

  struct State;

 private:
  explicit ConfigWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// How long the thread waits for a file change before it looks at the drift step again: following
// the gradient, 1.5 s divided by its speed factor (the recording's while one runs), never under
// 0.25 s; otherwise half a drift step, `theme_drift_hours` x 5 / 2 whole seconds.
std::chrono::duration<double> drift_timeout(const VeskConfig& config,
                                            const RelojDeGrabacion& reloj);

}  // namespace vesk_config
