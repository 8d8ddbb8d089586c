// Forged counts against a counting allocator: this executable replaces the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "korin_proyecto/binario.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocated{0};

void* allocate(std::size_t n, std::size_t align) {
  if (counting) allocated += n;
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (n + align - 1) / align * align)
                : std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  return p;
}

// Out of line, so the compiler does not pair a visible free() with operator new.
[[gnu::noinline]] void release(void* p) noexcept {
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  return allocate(n, 0);
}
void* operator new[](std::size_t n) {
  return allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}

namespace {

using korin_proyecto::Bytes;

// 2^40 as a varint.
const Bytes k2e40 = {0x80, 0x80, 0x80, 0x80, 0x80, 0x20};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ForgedCounts, TheCounterSeesTheDecodersAllocations) {
  // One section named by 40 letters: the name and the list are allocated.
  Bytes honest = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x01, 40};
  honest.resize(honest.size() + 40, 'x');
  honest.insert(honest.end(), {0, 0, 0, 0, 0});
  allocated = 0;
  counting = true;
  const bool ok = korin_proyecto::decode_score(honest).has_value();
  counting = false;
  EXPECT_TRUE(ok);
  EXPECT_GE(allocated.load(), 40u);
}

TEST(ForgedCounts, TwentyBytesClaimingTwoToTheFortyAllocateAlmostNothing) {
  const Bytes score_head = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00};
  struct Case {
    const char* what;
    Bytes bytes;
    bool commit;
  };
  const Case cases[] = {
      {"sections", cat({score_head, k2e40, Bytes(7, 0)}), false},
      {"tracks", cat({score_head, {0x00}, k2e40, Bytes(6, 0)}), false},
      {"track name", cat({score_head, {0x00, 0x01}, k2e40, Bytes(5, 0)}), false},
      {"notes", cat({score_head, {0x00, 0x01, 0x00}, k2e40, Bytes(4, 0)}), false},
      {"key intervals", cat({{0, 0, 0xF0, 0x42, 0x01, 0x00}, k2e40, Bytes(8, 0)}), false},
      {"commit parents", cat({Bytes(32, 0), k2e40, Bytes(2, 0)}), true},
  };
  for (const auto& c : cases) {
    if (!c.commit) {
      ASSERT_EQ(c.bytes.size(), 20u) << c.what;
    }
    allocated = 0;
    counting = true;
    const bool ok = c.commit ? korin_proyecto::decode_commit(c.bytes).has_value()
                             : korin_proyecto::decode_score(c.bytes).has_value();
    counting = false;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_LT(allocated.load(), std::size_t{4} << 20) << c.what;
  }
}

TEST(ForgedCounts, ACountTheInputCouldHoldReservesAtMostAMebibyte) {
  // 4 MiB of input claiming 4 Mi tracks: the count passes the check, the first track is garbage.
  Bytes input = {0x00, 0x00, 0xF0, 0x42, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x02};
  input.resize(std::size_t{4} << 20, 0xFF);
  allocated = 0;
  counting = true;
  const bool ok = korin_proyecto::decode_score(input).has_value();
  counting = false;
  EXPECT_FALSE(ok);
  EXPECT_LT(allocated.load(), std::size_t{2} << 20);
}

}  // namespace
