#include "plat/par.hpp"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace plat::par {

namespace detail {

struct Arena {
  explicit Arena(int threads) : arena(threads) {
    // More threads than cores (a test on a small machine) needs a larger pool; fewer needs
    // nothing more, the arena keeps to its own count.
    if (threads > tbb::info::default_concurrency())
      pool.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
  }
  std::optional<tbb::global_control> pool;
  tbb::task_arena arena;
};

namespace {

// The arena of the innermost ThreadLimit alive on this thread, if any.
thread_local Arena* limited = nullptr;

}  // namespace

void run(std::size_t count, void* body, void (*call)(void*, std::size_t)) {
  if (count == 0) return;
  if (count == 1) return call(body, 0);
  // One index a task: pieces differ in cost (a long note, a loud window), and idle threads
  // steal what is left rather than wait for a share handed out beforehand.
  auto loop = [&] {
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count, 1),
        [&](const tbb::blocked_range<std::size_t>& r) {
          for (std::size_t i = r.begin(); i != r.end(); ++i)
            call(body, i);
        },
        tbb::simple_partitioner());
  };
  if (limited) {
    limited->arena.execute(loop);
  } else {
    loop();
  }
}

}  // namespace detail

std::size_t threads() {
  if (detail::limited) return static_cast<std::size_t>(detail::limited->arena.max_concurrency());
  return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

ThreadLimit::ThreadLimit(std::size_t n)
    : arena_(std::make_unique<detail::Arena>(
          static_cast<int>(std::clamp<std::size_t>(n, 1, 1 << 16)))),
      previous_(std::exchange(detail::limited, arena_.get())) {}

ThreadLimit::~ThreadLimit() {
  detail::limited = previous_;
}

}  // namespace plat::par
