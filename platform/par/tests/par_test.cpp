/*
 * Checks that for_each_index runs each index once, flat or nested, and that ThreadLimit caps
 * plat::par::threads() for its scope, then puts back the former value.
 */
#include "plat/par.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using plat::par::for_each_index;
using plat::par::ThreadLimit;

TEST(ForEachIndex, EveryIndexRunsExactlyOnce) {
  for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
    std::vector<int> runs(count, 0);
    // Each index has its own element, so the plain increment needs no lock unless an index runs
    // twice.
    for_each_index(count, [&](std::size_t i) { ++runs[i]; });
    EXPECT_EQ(runs, std::vector<int>(count, 1)) << count;
  }
}

TEST(ForEachIndex, UsesAsManyThreadsAsTheLimitAllows) {
  for (std::size_t limit : {1u, 2u, 4u}) {
    const ThreadLimit scope(limit);
    EXPECT_EQ(plat::par::threads(), limit);
    std::mutex m;
    std::set<std::thread::id> seen;
    std::atomic<std::size_t> waiting{0};
    // Each piece waits a little for the others, so every member of the team takes one.
    for_each_index(64, [&](std::size_t) {
      ++waiting;
      // With limit 4, three bodies yield until a fourth raises the count; it never falls, so later
      // bodies pass straight through. The spin bound makes a smaller team fail the size check
      // instead of hanging.
      for (int spin = 0; spin < 200000 && waiting.load() < limit; ++spin)
        std::this_thread::yield();
      const std::lock_guard lock(m);
      seen.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(seen.size(), limit);
    // The calling thread must take part in the work, so limit 1 means the caller alone.
    EXPECT_TRUE(seen.contains(std::this_thread::get_id()));
  }
}

TEST(ThreadLimit, RestoresTheCountBefore) {
  const std::size_t before = plat::par::threads();
  {
    const ThreadLimit outer(3);
    {
      const ThreadLimit inner(1);
      EXPECT_EQ(plat::par::threads(), 1u);
    }
    // Leaving the inner scope returns to the outer limit, not to the starting count.
    EXPECT_EQ(plat::par::threads(), 3u);
  }
  EXPECT_EQ(plat::par::threads(), before);
}

// A loop inside a body spreads its own work and still runs every index once.
TEST(ForEachIndex, CallsNest) {
  std::vector<std::vector<int>> runs(8, std::vector<int>(16, 0));
  for_each_index(8,
                 [&](std::size_t i) { for_each_index(16, [&](std::size_t j) { ++runs[i][j]; }); });
  EXPECT_EQ(runs, std::vector<std::vector<int>>(8, std::vector<int>(16, 1)));
}

}  // namespace
