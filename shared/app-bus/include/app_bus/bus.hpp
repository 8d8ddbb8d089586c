// app_bus::bus — the in-process event bus: every subscriber gets its own unbounded queue, and each
// published event is copied into every queue whose receiver still exists.
//
//   Bus bus;                          // handles copy freely and share one subscriber list
//   Receiver inbox = bus.subscribe();
//   bus.publish(TextA{"hola"});       // 1: delivered to one subscriber
//   auto event = inbox.recv();        // blocks; none once every Bus handle is gone and the queue
//                                     // is empty
//
// Publishing holds the list's lock while it copies the event to every subscriber, so all
// subscribers see events in one order; sending never waits on a reader. A dropped receiver is
// noticed, and removed, by the next publish.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app_bus/menu.hpp"

namespace app_bus::bus {

struct TextA {
  std::string text;
  bool operator==(const TextA&) const = default;
};
struct Menus {
  std::string text;
  std::vector<menu::Menu> menus;
  bool operator==(const Menus&) const = default;
};
struct TextB {
  std::string text;
  bool operator==(const TextB&) const = default;
};
struct TextPair {
  std::string first;
  std::string second;
  bool operator==(const TextPair&) const = default;
};
using BusEvent = std::variant<TextA, Menus, TextB, TextPair>;

namespace detail {
struct Channel;
struct Subscribers;
}  // namespace detail

// The reading end of one subscription. Dropping it ends the subscription; events still queued
// are lost with it.
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver();

  // The next event, waiting for one; none once the queue is empty and no Bus handle is left.
  std::optional<BusEvent> recv();
  // The next event if one is queued, else none at once.
  std::optional<BusEvent> try_recv();

 private:
  friend class Bus;
  explicit Receiver(std::shared_ptr<detail::Channel> channel);
  std::shared_ptr<detail::Channel> channel_;
};

// A handle on one shared subscriber list; the list goes with the last handle.
class Bus {
 public:
  Bus();  // an empty subscriber list

  // A new subscriber at the end of the list. An allocation failure here ends the program.
  Receiver subscribe() noexcept;
  // Copies `event` to every live subscriber in order, drops the ones whose receiver is gone, and
  // returns how many remain. An allocation failure while copying ends the program rather than
  // leave the list half walked.
  std::size_t publish(BusEvent event) noexcept;

 private:
  std::shared_ptr<detail::Subscribers> subscribers_;
};

}  // namespace app_bus::bus
