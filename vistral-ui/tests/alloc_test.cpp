/*
 * Checks what the counting allocator adds to its global counters when a block is allocated,
 * resized, released or refused, and that the per-thread counters ignore other threads. The global
 * checks compare exact differences between two snapshots, so anything else counted in between
 * would make them fail.
 */
#include "vistral_ui/alloc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace vistral_ui::alloc {
namespace {

// A snapshot of the three global counters. Each is loaded separately, so the three values agree
// only while no other thread is counting.
struct Cuenta {
  std::uint64_t asignaciones, liberaciones, bytes;
  static Cuenta ahora() { return {ASIGNACIONES.load(), LIBERACIONES.load(), BYTES.load()}; }
  Cuenta operator-(const Cuenta& o) const {
    return {asignaciones - o.asignaciones, liberaciones - o.liberaciones, bytes - o.bytes};
  }
  bool operator==(const Cuenta&) const = default;
};

TEST(ContadorAlloc, EachOperationCountsAsStated) {
  for (std::size_t align : {std::size_t{8}, std::size_t{16}, std::size_t{64}, std::size_t{4096}}) {
    SCOPED_TRACE(align);
    const Cuenta c0 = Cuenta::ahora();
    auto* p = static_cast<unsigned char*>(ContadorAlloc::allocate_zeroed(100, align));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(p[i], 0);
    // A non-zero fill lets the checks after `reallocate` tell kept contents from fresh zeroed
    // memory.
    std::memset(p, 7, 100);
    EXPECT_EQ(Cuenta::ahora() - c0, (Cuenta{1, 0, 100}));

    // Growing keeps the contents and counts the growth only; shrinking counts no bytes.
    p = static_cast<unsigned char*>(ContadorAlloc::reallocate(p, 100, align, 300));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
    EXPECT_EQ(p[99], 7);
    // A resize counts as one more allocation and no release. Growing from 100 to 300 adds 200
    // bytes, which makes 300.
    EXPECT_EQ(Cuenta::ahora() - c0, (Cuenta{2, 0, 300}));
    p = static_cast<unsigned char*>(ContadorAlloc::reallocate(p, 300, align, 50));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[49], 7);
    EXPECT_EQ(Cuenta::ahora() - c0, (Cuenta{3, 0, 300}));

    ContadorAlloc::release(p, 50, align);  // the sanitizer checks the block's real start
    // Releasing leaves the byte total alone: it sums what was requested, not what is live.
    EXPECT_EQ(Cuenta::ahora() - c0, (Cuenta{3, 1, 300}));
  }
}

TEST(ContadorAlloc, ThreadCountersAreTheCallingThreads) {
  const ContadoresHilo antes = contadores_hilo();
  std::thread([] {
    ContadorAlloc::release(ContadorAlloc::allocate(10, 8), 10, 8);
    // A new thread starts from zero, so absolute values can be compared here.
    const ContadoresHilo h = contadores_hilo();
    EXPECT_EQ(h.asignaciones, 1u);
    EXPECT_EQ(h.liberaciones, 1u);
    EXPECT_EQ(h.bytes, 10u);
  }).join();
  const ContadoresHilo despues = contadores_hilo();
  EXPECT_EQ(despues.asignaciones, antes.asignaciones);
  EXPECT_EQ(despues.bytes, antes.bytes);
}

TEST(ContadorAlloc, ARefusedRequestCountsNothing) {
  const Cuenta c0 = Cuenta::ahora();
  // Rounding this size up to a multiple of 64 would overflow `size_t`, so the request must yield
  // null.
  EXPECT_EQ(ContadorAlloc::allocate(SIZE_MAX - 8, 64), nullptr);
  EXPECT_EQ(Cuenta::ahora() - c0, (Cuenta{0, 0, 0}));
}

}  // namespace
}  // namespace vistral_ui::alloc
