/*
 * Exercises the bus through its public calls. publish returns how many live receivers got the
 * event, try_recv takes the next waiting event or returns nothing, and recv blocks until an event
 * arrives or the last Bus handle is gone. The early tests pin counts, order, copying and shutdown.
 * The last one lets publishers run against threads that keep subscribing and dropping receivers,
 * and judges what those saw by the sequence one long-lived receiver recorded.
 */
#include "app_bus/bus.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace app_bus::bus;
using app_bus::menu::AppMenu;

TEST(Bus, DeliversToEveryLiveSubscriber) {
  Bus bus;
  Receiver a = bus.subscribe();
  std::optional<Receiver> b = bus.subscribe();
  EXPECT_EQ(bus.publish(TextPair{"uno", "dos"}), 2u);
  EXPECT_EQ(a.try_recv(), BusEvent(TextPair{"uno", "dos"}));
  EXPECT_EQ(b->try_recv(), BusEvent(TextPair{"uno", "dos"}));

  // Destroying the receiver is what unsubscribes it, so the next publish counts one delivery
  // instead of two.
  b.reset();
  EXPECT_EQ(bus.publish(TextA{"tres"}), 1u);
  EXPECT_EQ(a.try_recv(), BusEvent(TextA{"tres"}));
  EXPECT_EQ(a.try_recv(), std::nullopt);
  EXPECT_EQ(Bus().publish(TextB{"nadie"}), 0u);
}

TEST(Bus, DroppingOneKeepsTheOthersInOrder) {
  Bus bus;
  Receiver a = bus.subscribe();
  std::optional<Receiver> b = bus.subscribe();
  Receiver c = bus.subscribe();
  // Removes the middle one of three, so the subscribers on both sides of the gap must still be
  // reached.
  b.reset();
  EXPECT_EQ(bus.publish(TextA{"x"}), 2u);
  EXPECT_EQ(a.try_recv(), BusEvent(TextA{"x"}));
  EXPECT_EQ(c.try_recv(), BusEvent(TextA{"x"}));
  // A's sending end still comes before C's: a later subscriber is third, not second.
  Receiver d = bus.subscribe();
  EXPECT_EQ(bus.publish(TextA{"y"}), 3u);
  EXPECT_EQ(d.try_recv(), BusEvent(TextA{"y"}));
}

TEST(Bus, EachSubscriberGetsItsOwnCopy) {
  Bus bus;
  Receiver a = bus.subscribe();
  Receiver b = bus.subscribe();
  const Menus sent{"menus", AppMenu::standard().menus};
  bus.publish(sent);
  auto got_a = std::get<Menus>(a.recv().value());
  auto got_b = std::get<Menus>(b.recv().value());
  EXPECT_EQ(got_a, sent);
  EXPECT_EQ(got_b, sent);
  // Equal contents would not rule out sharing. Different addresses show that the vector and the
  // label text inside it exist once per receiver.
  EXPECT_NE(got_a.menus.data(), got_b.menus.data());
  EXPECT_NE(got_a.menus[0].items[0].label.data(), got_b.menus[0].items[0].label.data());
  got_a.menus[0].items.clear();
  EXPECT_EQ(got_b, sent);
}

TEST(Bus, CopiesShareOneListAndRecvEndsWithTheLastHandle) {
  std::optional<Bus> bus{std::in_place};
  std::optional<Bus> copy = *bus;
  Receiver r = bus->subscribe();
  EXPECT_EQ(copy->publish(TextA{"por la copia"}), 1u);

  std::atomic<int> received = 0;
  std::atomic<bool> ended = false;
  std::thread reader([&] {
    while (r.recv())
      ++received;
    ended = true;
  });
  bus.reset();
  // Gives a recv that ends too early 20 ms to show itself. A slow machine can hide such an error
  // here but cannot make a correct bus fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ended);  // one handle is still there
  copy.reset();
  reader.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(r.try_recv(), std::nullopt);
}

// Events carry their publisher and sequence number as "p:n".
std::string tag(int publisher, int n) {
  return std::to_string(publisher) + ":" + std::to_string(n);
}

TEST(BusThreads, EveryReceiverSeesOneOrderWithNothingLostOrDoubled) {
  constexpr int kPublishers = 4;
  constexpr int kEach = 400;
  constexpr int kChurners = 3;
  std::optional<Bus> bus{std::in_place};

  // Subscribed before anything is published, read until the bus is gone: sees every event, in
  // the order publishes took the lock.
  std::vector<std::string> all;
  // The init capture subscribes on the main thread while the lambda is being built, before a
  // publisher exists. Subscribing inside the new thread could miss the first events.
  std::thread witness([&, r = bus->subscribe()]() mutable {
    while (auto e = r.recv())
      all.push_back(std::get<TextA>(*e).text);
  });

  std::atomic<bool> publishing = true;
  std::atomic<int> subscribed = 0;  // churners that hold a first receiver
  // One slot per churner: each thread appends to its own vector without a lock, and the main
  // thread reads them after the joins.
  std::vector<std::vector<std::string>> stretches[kChurners];
  std::vector<std::thread> churners;
  for (int c = 0; c < kChurners; ++c) {
    churners.emplace_back([&, c, handle = *bus]() mutable {
      for (bool first = true; publishing; first = false) {
        Receiver r = handle.subscribe();
        if (first) ++subscribed;
        std::vector<std::string> seen;
        for (int i = 0; i < 50 && publishing; ++i) {
          while (auto e = r.try_recv())
            seen.push_back(std::get<TextA>(*e).text);
          std::this_thread::yield();
        }
        // Collects what arrived after the last poll, before r is dropped at the end of this pass.
        while (auto e = r.try_recv())
          seen.push_back(std::get<TextA>(*e).text);
        stretches[c].push_back(std::move(seen));
      }
    });
  }

  std::vector<std::thread> publishers;
  for (int p = 0; p < kPublishers; ++p) {
    publishers.emplace_back([&, p, handle = *bus]() mutable {
      // Without this wait the 1,600 publishes could be over before a churner subscribed, leaving
      // nothing to compare.
      while (subscribed < kChurners)
        std::this_thread::yield();
      for (int n = 0; n < kEach; ++n)
        handle.publish(TextA{tag(p, n)});
    });
  }
  for (auto& t : publishers)
    t.join();
  // Must come before the churners are joined, because their loops run until this flag falls.
  publishing = false;
  for (auto& t : churners)
    t.join();
  bus.reset();  // the last handle: the witness's recv returns none once drained
  witness.join();

  // The witness saw each event once, and each publisher's in the order it sent them.
  ASSERT_EQ(all.size(), std::size_t{kPublishers * kEach});
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  std::vector<int> next(kPublishers, 0);
  for (const auto& t : all) {
    const int p = std::stoi(t.substr(0, t.find(':')));
    EXPECT_EQ(t, tag(p, next[p]++));
  }

  // Every other receiver saw one unbroken stretch of that same sequence.
  std::map<std::string, std::size_t> position;
  for (std::size_t i = 0; i < all.size(); ++i)
    position[all[i]] = i;
  std::size_t checked = 0;
  for (const auto& per_thread : stretches) {
    for (const auto& seen : per_thread) {
      if (seen.empty()) continue;
      // The first event seen fixes the start: if it stands at index 37, the next must equal
      // all[38]. A lost, doubled or swapped event breaks the match.
      const std::size_t first = position.at(seen.front());
      for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], all.at(first + i)) << "receiver stretch broken at " << i;
      ++checked;
    }
  }
  // Keeps the test from passing when the receivers were all empty.
  EXPECT_GT(checked, 0u);
}

}  // namespace
