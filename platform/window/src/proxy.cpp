/*
 * Queues user events for the loop under the shared mutex, or hands the event back when no open
 * loop can take it.
 */
#include "plat/window/event_loop.hpp"
#include "proxy_shared.hpp"

namespace plat::window {

std::expected<void, UserPayload> LoopProxy::post(UserPayload event) const {
  if (!shared_) return std::unexpected(std::move(event));
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return std::unexpected(std::move(event));
    // One lock covers the closed check and the push, so close() cannot run between them.
    shared_->queue.push_back(std::move(event));
    if (shared_->wake) shared_->wake();
  }
  shared_->posted.notify_all();
  return {};
}

bool LoopProxy::closed() const {
  if (!shared_) return true;
  std::lock_guard lock(shared_->mutex);
  return shared_->closed;
}

}  // namespace plat::window
