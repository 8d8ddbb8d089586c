/*
 * Allocates and frees memory on top of malloc while counting what passes through. crudo and
 * liberar_crudo make and free the blocks, and the ContadorAlloc methods wrap them and update two
 * sets of counters: atomics shared between threads, and plain thread-locals that contadores_hilo
 * reads for the calling thread. A block must be released or reallocated with the alignment it was
 * allocated with, since that alone decides how its real start is found.
 */
#include "vistral_ui/alloc.hpp"

#include <cstdlib>
#include <cstring>

namespace vistral_ui::alloc {

namespace {

// Trivial thread-locals: the allocator may run before and after any constructor.
thread_local constinit std::uint64_t hilo_asignaciones = 0;
thread_local constinit std::uint64_t hilo_liberaciones = 0;
thread_local constinit std::uint64_t hilo_bytes = 0;

constexpr std::size_t kAlineacionDelHeap = 16;

void contar_asignacion(std::size_t bytes) {
  ASIGNACIONES.fetch_add(1, std::memory_order_relaxed);
  BYTES.fetch_add(bytes, std::memory_order_relaxed);
  ++hilo_asignaciones;
  hilo_bytes += bytes;
}

void* crudo(std::size_t size, std::size_t align) {
  if (align <= kAlineacionDelHeap) return std::malloc(size == 0 ? 1 : size);
  // The first aligned address past the start leaves at least 8 bytes in front for the start.
  if (size > SIZE_MAX - align) return nullptr;
  auto* bloque = static_cast<unsigned char*>(std::malloc(size + align));
  if (!bloque) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(bloque);
  // With align 64 and base 4112 this gives (64 + 1) * 64 = 4160. A base of 4096, already aligned,
  // also moves on to 4160, which leaves room in front for the pointer saved next.
  auto* alineado = reinterpret_cast<unsigned char*>((base / align + 1) * align);
  std::memcpy(alineado - sizeof(void*), &bloque, sizeof(void*));
  return alineado;
}

void liberar_crudo(void* p, std::size_t align) {
  if (align <= kAlineacionDelHeap) {
    std::free(p);
    return;
  }
  void* bloque = nullptr;
  std::memcpy(&bloque, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
  std::free(bloque);
}

}  // namespace

ContadoresHilo contadores_hilo() {
  return {hilo_asignaciones, hilo_liberaciones, hilo_bytes};
}

void* ContadorAlloc::allocate(std::size_t size, std::size_t align) {
  void* p = crudo(size, align);
  if (p) contar_asignacion(size);
  return p;
}

void* ContadorAlloc::allocate_zeroed(std::size_t size, std::size_t align) {
  void* p = allocate(size, align);
  if (p) std::memset(p, 0, size);
  return p;
}

void ContadorAlloc::release(void* p, std::size_t /*size*/, std::size_t align) {
  if (!p) return;
  liberar_crudo(p, align);
  LIBERACIONES.fetch_add(1, std::memory_order_relaxed);
  ++hilo_liberaciones;
}

void* ContadorAlloc::reallocate(void* p, std::size_t old_size, std::size_t align,
                                std::size_t new_size) {
  void* nuevo = nullptr;
  if (align <= kAlineacionDelHeap) {
    nuevo = std::realloc(p, new_size == 0 ? 1 : new_size);
  } else {
    nuevo = crudo(new_size, align);
    if (nuevo) {
      std::memcpy(nuevo, p, old_size < new_size ? old_size : new_size);
      liberar_crudo(p, align);
    }
  }
  // Growth alone adds bytes: 100 to 160 counts 60 and a shrink counts 0, yet both count as one
  // allocation and neither as a release. On failure the old block stays valid and the caller still
  // owns it.
  if (nuevo) contar_asignacion(new_size > old_size ? new_size - old_size : 0);
  return nuevo;
}

}  // namespace vistral_ui::alloc
