// ContadorAlloc: a counting allocator over the system heap, for the statistics line's allocation
// figures. The program does not install it: unless the build's VISTRAL_UI_PERF_ALLOC option makes
// it the global operator new, every counter stays 0 and the line says so.
//
//   void* p = ContadorAlloc::allocate(64, 16);   // ASIGNACIONES + 1, BYTES + 64
//   ContadorAlloc::release(p, 64, 16);           // LIBERACIONES + 1
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vistral_ui::alloc {

// Process-wide, only growing.
inline constinit std::atomic<std::uint64_t> ASIGNACIONES{0};
inline constinit std::atomic<std::uint64_t> LIBERACIONES{0};
inline constinit std::atomic<std::uint64_t> BYTES{0};

// The same for the calling thread.
struct ContadoresHilo {
  std::uint64_t asignaciones = 0;
  std::uint64_t liberaciones = 0;
  std::uint64_t bytes = 0;
};
ContadoresHilo contadores_hilo();

struct ContadorAlloc {
  // Null when the heap refuses. Alignments up to 16 go to the heap as they are; larger ones
  // over-allocate by the alignment and keep the block's start just before the returned address.
  static void* allocate(std::size_t size, std::size_t align);
  static void* allocate_zeroed(std::size_t size, std::size_t align);
  // `size` and `align` as the block was allocated with.
  static void release(void* p, std::size_t size, std::size_t align);
  // Counts as one allocation of the growth only (none when shrinking). Null when the heap
  // refuses; the old block is then untouched.
  static void* reallocate(void* p, std::size_t old_size, std::size_t align, std::size_t new_size);
};

}  // namespace vistral_ui::alloc
