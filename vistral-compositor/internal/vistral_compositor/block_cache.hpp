// BlockCache: freed blocks of one size kept for the next request of that size, up to a
// capacity. A view tree is built and dropped on every frame; its largest records (the layout
// style, the rare record, the text) come and go by the hundred, which the general heap serves
// slowly once its own per-size lists are full.
//
//   BlockCache cache(64);
//   void* p = cache.take(640);   // the heap's block; the size is fixed by the first request
//   cache.give(p, 640);          // kept
//   void* q = cache.take(640);   // the same block again
#pragma once

#include <cstddef>
#include <vector>

namespace vistral_compositor {

class BlockCache {
 public:
  explicit BlockCache(std::size_t capacity) : capacity_(capacity) {}
  ~BlockCache();
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // A block of `size` bytes at the default new alignment: a kept one when the size is the
  // cache's, else from the heap. The first request fixes the cache's size.
  void* take(std::size_t size);
  // Keeps a block of the cache's size while there is room; anything else goes back to the heap.
  void give(void* block, std::size_t size) noexcept;
  std::size_t kept() const { return blocks_.size(); }

 private:
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::vector<void*> blocks_;
};

// The view records that this thread's caches keep.
enum class Recycled : unsigned char { Style, Rare, Text };

// A block for one record, from the calling thread's cache of that kind; under a sanitizer, and
// once the thread is ending, straight from the heap, so every record's lifetime stays checked.
void* take_record(Recycled kind, std::size_t size);
void give_record(Recycled kind, void* block, std::size_t size) noexcept;

}  // namespace vistral_compositor
