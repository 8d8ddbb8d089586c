// A fixed ring between exactly one producing and one consuming thread, used to hand storage to an
// audio callback and to take back what it lets go of: neither side waits or allocates, values
// move through without being copied, and a slot once read holds only a moved-from value.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace korin_playback::detail {

template <class T, std::size_t N>
class Anillo {
 public:
  Anillo() = default;
  Anillo(const Anillo&) = delete;
  Anillo& operator=(const Anillo&) = delete;

  // Producer only. Takes the value only when it returns true (false: the ring is full).
  bool push(T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    slots_[tail % N] = std::move(value);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Producer only: whether a push would fail now (the consumer can only make room meanwhile).
  bool full() const {
    return tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire) == N;
  }

  // Consumer only.
  std::optional<T> pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) == head) return std::nullopt;
    std::optional<T> value(std::move(slots_[head % N]));
    head_.store(head + 1, std::memory_order_release);
    return value;
  }

 private:
  std::array<T, N> slots_{};
  alignas(64) std::atomic<std::size_t> head_ = 0;  // next slot to read
  alignas(64) std::atomic<std::size_t> tail_ = 0;  // next slot to write
};

}  // namespace korin_playback::detail
