// Replaces the global operator new and delete of the test executable that includes it, so that a
// test can count what one thread allocates and frees. Exactly one source of an executable
// includes it (a second one fails to link). Counts are per thread: another thread's allocations
// never land in a test's count.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace korin_test {

struct Allocations {
  std::size_t news = 0;     // calls to operator new
  std::size_t bytes = 0;    // asked for by those calls
  std::size_t deletes = 0;  // calls to operator delete with a pointer
};

// This thread's calls made while counting is on.
constinit inline thread_local Allocations counted{};
constinit inline thread_local bool counting = false;

// Counts this thread's calls while it lives.
class CountingScope {
 public:
  CountingScope() : before_(std::exchange(counting, true)) {}
  ~CountingScope() { counting = before_; }
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;

 private:
  bool before_;
};

// What `f` allocates and frees on the calling thread.
template <class F>
Allocations count_allocations(F&& f) {
  const Allocations before = counted;
  {
    CountingScope scope;
    std::forward<F>(f)();
  }
  return {counted.news - before.news, counted.bytes - before.bytes,
          counted.deletes - before.deletes};
}

namespace detail {

inline void* allocate(std::size_t n, std::size_t align) {
  if (counting) {
    ++counted.news;
    counted.bytes += n;
  }
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (n + align - 1) / align * align)
                : std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  return p;
}

// Out of line, so the compiler does not pair a visible free() with operator new.
[[gnu::noinline]] inline void release(void* p) noexcept {
  if (p && counting) ++counted.deletes;
  std::free(p);
}

}  // namespace detail
}  // namespace korin_test

void* operator new(std::size_t n) {
  return korin_test::detail::allocate(n, 0);
}
void* operator new[](std::size_t n) {
  return korin_test::detail::allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return korin_test::detail::allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return korin_test::detail::allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return korin_test::detail::allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
void operator delete(void* p) noexcept {
  korin_test::detail::release(p);
}
void operator delete[](void* p) noexcept {
  korin_test::detail::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  korin_test::detail::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  korin_test::detail::release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  korin_test::detail::release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  korin_test::detail::release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  korin_test::detail::release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  korin_test::detail::release(p);
}
