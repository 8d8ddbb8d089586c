// Built only with VISTRAL_UI_PERF_ALLOC: every allocation of the program goes through the counting
// allocator, so the statistics line can show them.
#include <cstddef>
#include <new>

#include "vistral_ui/alloc.hpp"

namespace {

using vistral_ui::alloc::ContadorAlloc;
// The alignment plain new guarantees. The overloads without an align_val_t pass it on both
// allocation and release, so the two sides agree.
constexpr std::size_t kNatural = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Turns the allocator's null into the exception that the throwing forms of new must raise.
void* pedir(std::size_t size, std::size_t align) {
  if (void* p = ContadorAlloc::allocate(size, align)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return pedir(size, kNatural);
}
void* operator new[](std::size_t size) {
  return pedir(size, kNatural);
}
// Chosen by the compiler for types aligned more strictly than kNatural.
void* operator new(std::size_t size, std::align_val_t a) {
  return pedir(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return pedir(size, static_cast<std::size_t>(a));
}
// Calls the allocator directly and hands null to the caller; going through pedir would throw out
// of a noexcept function and end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ContadorAlloc::allocate(size, kNatural);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ContadorAlloc::allocate(size, kNatural);
}
// The size is not known in this form, so 0 is passed in its place.
void operator delete(void* p) noexcept {
  ContadorAlloc::release(p, 0, kNatural);
}
void operator delete[](void* p) noexcept {
  ContadorAlloc::release(p, 0, kNatural);
}
void operator delete(void* p, std::size_t size) noexcept {
  ContadorAlloc::release(p, size, kNatural);
}
void operator delete[](void* p, std::size_t size) noexcept {
  ContadorAlloc::release(p, size, kNatural);
}
// The alignment must be the one given to new, as the language requires.
void operator delete(void* p, std::align_val_t a) noexcept {
  ContadorAlloc::release(p, 0, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
  ContadorAlloc::release(p, 0, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {
  ContadorAlloc::release(p, size, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t size, std::align_val_t a) noexcept {
  ContadorAlloc::release(p, size, static_cast<std::size_t>(a));
}
