#include "plat/par.hpp"

#include <algorithm>
#include <cstdint>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace plat::par {

namespace detail {

void run(std::size_t count, void* body, void (*call)(void*, std::size_t)) {
#ifdef _OPENMP
  if (count > 1 && !omp_in_parallel()) {
    const auto n = static_cast<std::int64_t>(count);
    // No more threads than pieces: an idle team member would only spin.
    const int team = static_cast<int>(std::min<std::int64_t>(n, omp_get_max_threads()));
    // Dynamic scheduling: pieces differ in cost (a long note, a loud window).
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
    for (std::int64_t i = 0; i < n; ++i)
      call(body, static_cast<std::size_t>(i));
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i)
    call(body, i);
}

}  // namespace detail

std::size_t threads() {
#ifdef _OPENMP
  return static_cast<std::size_t>(omp_get_max_threads());
#else
  return 1;
#endif
}

ThreadLimit::ThreadLimit(std::size_t n) : previous_(threads()) {
#ifdef _OPENMP
  omp_set_num_threads(static_cast<int>(std::clamp<std::size_t>(n, 1, 1 << 16)));
#else
  (void)n;
#endif
}

ThreadLimit::~ThreadLimit() {
#ifdef _OPENMP
  omp_set_num_threads(static_cast<int>(previous_));
#endif
}

}  // namespace plat::par
