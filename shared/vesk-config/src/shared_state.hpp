// The state a Platform keeps between calls: each part behind its own lock or atomic, as the
// watcher thread and any other thread may use it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "vesk_config/platform.hpp"
#include "vesk_config/reloj.hpp"

namespace vesk_config {

struct SharedState {
  struct Cached {
    std::chrono::steady_clock::time_point at;
    RelojDeGrabacion reloj;
  };
  std::mutex clock_mutex;  // held while the file is read, so concurrent readers wait for one read
  std::optional<Cached> clock;

  std::mutex power_mutex;
  std::optional<std::pair<std::chrono::steady_clock::time_point, bool>> power;

  static constexpr std::uint32_t kNoStep = 4294967295u;
  std::atomic<std::uint32_t> last_step{kNoStep};
};

}  // namespace vesk_config
