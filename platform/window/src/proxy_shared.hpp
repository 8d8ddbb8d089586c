// The state a loop shares with its proxies. It outlives the loop: threads may still post after
// the loop has ended, and must then find it closed without touching SDL.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "plat/window/event_loop.hpp"

namespace plat::window {

struct ProxyShared {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<UserPayload> queue;
  bool closed = false;
  // Called under the lock after an event is queued: wakes a loop that sleeps in SDL.
  std::function<void()> wake;

  // Takes every queued event, in order.
  std::deque<UserPayload> take_all() {
    std::lock_guard lock(mutex);
    return std::exchange(queue, {});
  }
  // Marks the loop ended; later posts fail. Events still queued are dropped.
  void close() {
    std::deque<UserPayload> dropped;
    {
      std::lock_guard lock(mutex);
      closed = true;
      wake = nullptr;
      dropped.swap(queue);
    }
    posted.notify_all();
  }
};

}  // namespace plat::window
