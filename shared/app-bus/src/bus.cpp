#include "app_bus/bus.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace app_bus::bus {

namespace detail {

// One subscriber's queue, shared by its sending end (in the bus's list) and its Receiver.
struct Channel {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<BusEvent> queue;
  bool receiver_alive = true;
  bool sender_alive = true;
};

// The sending end kept in the list. Releasing it tells a waiting receiver no more will come.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    release();
    channel_ = std::move(other.channel_);
    return *this;
  }
  ~Sender() { release(); }

  // False, and nothing queued, when the receiver is gone.
  bool send(BusEvent event) {
    {
      std::lock_guard lock(channel_->mutex);
      if (!channel_->receiver_alive) return false;
      channel_->queue.push_back(std::move(event));
    }
    channel_->ready.notify_one();
    return true;
  }

 private:
  void release() noexcept {
    if (!channel_) return;
    {
      std::lock_guard lock(channel_->mutex);
      channel_->sender_alive = false;
    }
    channel_->ready.notify_all();
    channel_.reset();
  }

  std::shared_ptr<Channel> channel_;
};

struct Subscribers {
  std::mutex mutex;
  std::vector<Sender> senders;  // in subscription order
};

}  // namespace detail

// --- Receiver ---

Receiver::Receiver(std::shared_ptr<detail::Channel> channel) : channel_(std::move(channel)) {}

Receiver& Receiver::operator=(Receiver&& other) noexcept {
  if (this != &other) {
    Receiver gone(std::move(*this));
    channel_ = std::move(other.channel_);
  }
  return *this;
}

Receiver::~Receiver() {
  if (!channel_) return;
  std::lock_guard lock(channel_->mutex);
  channel_->receiver_alive = false;
  channel_->queue.clear();
}

std::optional<BusEvent> Receiver::recv() {
  std::unique_lock lock(channel_->mutex);
  channel_->ready.wait(lock, [&] { return !channel_->queue.empty() || !channel_->sender_alive; });
  if (channel_->queue.empty()) return std::nullopt;
  BusEvent event = std::move(channel_->queue.front());
  channel_->queue.pop_front();
  return event;
}

std::optional<BusEvent> Receiver::try_recv() {
  std::lock_guard lock(channel_->mutex);
  if (channel_->queue.empty()) return std::nullopt;
  BusEvent event = std::move(channel_->queue.front());
  channel_->queue.pop_front();
  return event;
}

// --- Bus ---

Bus::Bus() : subscribers_(std::make_shared<detail::Subscribers>()) {}

Receiver Bus::subscribe() noexcept {
  auto channel = std::make_shared<detail::Channel>();
  std::lock_guard lock(subscribers_->mutex);
  subscribers_->senders.emplace_back(channel);
  return Receiver(std::move(channel));
}

std::size_t Bus::publish(BusEvent event) noexcept {
  std::lock_guard lock(subscribers_->mutex);
  auto& senders = subscribers_->senders;
  // Each live subscriber gets its own copy; the dead are erased, the rest keep their order.
  std::erase_if(senders, [&](detail::Sender& s) { return !s.send(event); });
  return senders.size();
}

}  // namespace app_bus::bus
