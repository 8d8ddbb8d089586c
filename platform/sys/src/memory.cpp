/*
 * Gives the kernel hints about page use for large buffers. Both hints cover just the whole pages
 * inside the range, so neighbouring memory is left alone, and a range without a whole page is
 * skipped.
 */
#include "plat/sys/memory.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace plat::sys {

void advise_huge_pages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down: 6 MiB starting at 3 MiB gives 4 to 8 MiB.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
  // Advice only: a refusal changes nothing but the speed.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void populate(void* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (begin + bytes) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
  // Faults the pages in for writing now, so later first writes need not.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)first;
  (void)end;
#endif
}

std::vector<float> zeroed_floats(std::size_t n) {
  std::vector<float> v;
  v.reserve(n);  // allocated, not yet touched
  // Must come before resize, whose zeroing touches the pages and so settles their size.
  advise_huge_pages(v.data(), n * sizeof(float));
  v.resize(n);
  return v;
}

}  // namespace plat::sys
