// Large buffers filled once, such as a whole render.
#pragma once

#include <cstddef>
#include <vector>

namespace plat::sys {

// n zero floats. The kernel is asked to back whole 2 MB stretches of a large one with huge
// pages before they are first touched: on a virtual machine a 4 KB page fault can cost tens of
// microseconds, most of a long render's time. The kernel may decline; the vector is the same.
std::vector<float> zeroed_floats(std::size_t n);

// The same advice for any buffer not yet touched, such as a whole file about to be read into it:
// the whole 2 MB stretches inside [data, data + bytes) get huge pages when first touched.
void advise_huge_pages(void* data, std::size_t bytes);

// Backs the whole pages inside [data, data + bytes) with memory now, as a first write would,
// keeping what they hold; a buffer not yet touched reads as zeros. Threads populating parts of
// one buffer at once share the kernel's clearing of its pages. Advice only: where the kernel
// declines (before Linux 5.14) the first write does it.
void populate(void* data, std::size_t bytes);

}  // namespace plat::sys
