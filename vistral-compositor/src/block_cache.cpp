#include "vistral_compositor/block_cache.hpp"

#include <array>
#include <new>

namespace vistral_compositor {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

// A frame of a busy screen holds a few thousand styles; the rare records and texts are fewer.
constexpr std::array<std::size_t, 3> kCapacity = {4096, 1024, 2048};

struct Caches {
  std::array<BlockCache, 3> of{BlockCache(kCapacity[0]), BlockCache(kCapacity[1]),
                               BlockCache(kCapacity[2])};
};

// Plain pointers and flags stay readable while the thread's objects are destroyed: a record
// dropped after the caches are gone goes to the heap.
thread_local Caches* t_caches = nullptr;
thread_local bool t_gone = false;

struct Reaper {
  ~Reaper() {
    delete t_caches;
    t_caches = nullptr;
    t_gone = true;
  }
};
thread_local Reaper t_reaper;

BlockCache* cache_of(Recycled kind, bool make) {
  if (!kRecycle || t_gone) return nullptr;
  if (!t_caches) {
    if (!make) return nullptr;
    [[maybe_unused]] Reaper* registered = &t_reaper;  // its destructor runs at the thread's end
    t_caches = new Caches;
  }
  return &t_caches->of[static_cast<std::size_t>(kind)];
}

}  // namespace

BlockCache::~BlockCache() {
  for (void* b : blocks_)
    ::operator delete(b, size_);
}

void* BlockCache::take(std::size_t size) {
  if (size_ == 0) size_ = size;
  if (size == size_ && !blocks_.empty()) {
    void* b = blocks_.back();
    blocks_.pop_back();
    return b;
  }
  return ::operator new(size);
}

void BlockCache::give(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == size_ && blocks_.size() < capacity_) {
    if (blocks_.capacity() == blocks_.size()) {
      try {
        blocks_.reserve(blocks_.empty() ? 64 : 2 * blocks_.size());
      } catch (...) {
        ::operator delete(block, size);
        return;
      }
    }
    blocks_.push_back(block);
    return;
  }
  ::operator delete(block, size);
}

void* take_record(Recycled kind, std::size_t size) {
  if (BlockCache* cache = cache_of(kind, true)) return cache->take(size);
  return ::operator new(size);
}

void give_record(Recycled kind, void* block, std::size_t size) noexcept {
  if (BlockCache* cache = cache_of(kind, false)) return cache->give(block, size);
  ::operator delete(block, size);
}

}  // namespace vistral_compositor
