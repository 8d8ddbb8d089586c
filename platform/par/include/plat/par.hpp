// Work spread over the machine's cores. One call runs a loop body once for every index; the
// indices go to the threads of the parallel runtime (oneTBB's shared pool) in any order, so a
// body may write only what its own index owns. Callers split work into pieces whose results do not
// depend on which thread ran them or how many there were, and join them in a fixed order
// afterwards.
//
//   std::vector<float> sums(windows);
//   plat::par::for_each_index(windows, [&](std::size_t k) { sums[k] = analyse(window(k)); });
//
// Calls nest: a body may spread work of its own. Bodies must not throw.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace plat::par {

namespace detail {
struct Arena;
void run(std::size_t count, void* body, void (*call)(void*, std::size_t));
}  // namespace detail

// Runs body(i) for every i in [0, count) and returns when all have finished.
template <class Body>
void for_each_index(std::size_t count, Body&& body) {
  using B = std::remove_reference_t<Body>;
  detail::run(count, const_cast<void*>(static_cast<const void*>(std::addressof(body))),
              [](void* b, std::size_t i) { (*static_cast<B*>(b))(i); });
}

// Threads a call to for_each_index made on this thread may use: the cores the process may run
// on, unless a ThreadLimit says otherwise.
std::size_t threads();

// While alive, for_each_index calls made on this thread use `n` threads (at least 1). Tests use
// it to show that results do not depend on the count; benchmarks to measure one core.
class ThreadLimit {
 public:
  explicit ThreadLimit(std::size_t n);
  ~ThreadLimit();
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  std::unique_ptr<detail::Arena> arena_;
  detail::Arena* previous_;
};

}  // namespace plat::par
