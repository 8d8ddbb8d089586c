// The bounded command queue between the user-interface thread and the audio callback: senders
// try once and never wait, the receiver takes without waiting, and neither side allocates.
// Slots carry sequence numbers so that several senders can claim them without a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace korin_playback::detail {

enum class Envio : std::uint8_t { Ok, Llena, Desconectada };

template <class T, std::size_t N>
class Cola {
 public:
  Cola() {
    for (std::size_t i = 0; i < N; ++i)
      slots_[i].seq.store(i, std::memory_order_relaxed);
  }
  Cola(const Cola&) = delete;
  Cola& operator=(const Cola&) = delete;

  // Takes the value only when it returns Ok.
  Envio try_send(T& value) {
    if (!receiver_alive_.load(std::memory_order_acquire)) return Envio::Desconectada;
    std::size_t pos = enqueue_.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;) {
      slot = &slots_[pos % N];
      const std::size_t seq = slot->seq.load(std::memory_order_acquire);
      const auto dif = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
      if (dif == 0) {
        if (enqueue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (dif < 0) {
        return Envio::Llena;
      } else {
        pos = enqueue_.load(std::memory_order_relaxed);
      }
    }
    slot->value.emplace(std::move(value));
    slot->seq.store(pos + 1, std::memory_order_release);
    return Envio::Ok;
  }

  std::optional<T> try_recv() {
    std::size_t pos = dequeue_.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;) {
      slot = &slots_[pos % N];
      const std::size_t seq = slot->seq.load(std::memory_order_acquire);
      const auto dif = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1);
      if (dif == 0) {
        if (dequeue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (dif < 0) {
        return std::nullopt;
      } else {
        pos = dequeue_.load(std::memory_order_relaxed);
      }
    }
    std::optional<T> value = std::move(slot->value);
    slot->value.reset();
    slot->seq.store(pos + N, std::memory_order_release);
    return value;
  }

  void receiver_gone() { receiver_alive_.store(false, std::memory_order_release); }

 private:
  struct Slot {
    std::atomic<std::size_t> seq;
    std::optional<T> value;
  };
  std::array<Slot, N> slots_;
  alignas(64) std::atomic<std::size_t> enqueue_ = 0;
  alignas(64) std::atomic<std::size_t> dequeue_ = 0;
  std::atomic<bool> receiver_alive_ = true;
};

// The receiving end: when it goes (with the callback that holds it), senders learn of it.
template <class T, std::size_t N>
class Receptor {
 public:
  explicit Receptor(std::shared_ptr<Cola<T, N>> cola) : cola_(std::move(cola)) {}
  ~Receptor() {
    if (cola_) cola_->receiver_gone();
  }
  Receptor(Receptor&&) noexcept = default;
  Receptor(const Receptor&) = delete;
  Receptor& operator=(const Receptor&) = delete;
  Receptor& operator=(Receptor&&) = delete;

  std::optional<T> try_recv() { return cola_->try_recv(); }

 private:
  std::shared_ptr<Cola<T, N>> cola_;
};

}  // namespace korin_playback::detail
