#include "vistral_compositor/block_cache.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vistral_compositor/view.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::test {
namespace {

TEST(BlockCache, GivesBackTheBlocksOfItsSizeUpToItsCapacity) {
  BlockCache cache(2);
  void* a = cache.take(640);
  void* b = cache.take(640);
  void* c = cache.take(640);
  std::memset(a, 1, 640);  // whole blocks, as the heap gave them
  cache.give(a, 640);
  cache.give(b, 640);
  cache.give(c, 640);  // no room: back to the heap
  EXPECT_EQ(cache.kept(), 2u);
  void* again = cache.take(640);
  EXPECT_EQ(again, b);  // the last one kept comes first
  EXPECT_EQ(cache.kept(), 1u);
  cache.give(again, 640);
}

TEST(BlockCache, BlocksOfAnotherSizeGoToTheHeap) {
  BlockCache cache(8);
  void* first = cache.take(64);  // fixes the size
  void* other = cache.take(128);
  std::memset(other, 2, 128);
  cache.give(other, 128);
  EXPECT_EQ(cache.kept(), 0u);
  cache.give(first, 64);
  cache.give(nullptr, 64);
  EXPECT_EQ(cache.kept(), 1u);
  void* small = cache.take(32);  // not the kept block
  EXPECT_NE(small, first);
  ::operator delete(small, 32);
}

TEST(BlockCache, StylesTakenAndGivenInBulkAreWholeEachTime) {
  // A frame's worth of style blocks, three times over: more than the thread keeps, every block
  // written whole (under a sanitizer they are the heap's own, checked blocks).
  constexpr std::size_t kSize = sizeof(Style);
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
      void* b = take_record(Recycled::Style, kSize);
      std::memset(b, round, kSize);
      blocks.push_back(b);
    }
    for (void* b : blocks)
      give_record(Recycled::Style, b, kSize);
  }
  // A view's style after that is a fresh default one.
  ViewCore v = ViewCore().size({px(10), px(10)});
  ViewCore plain = ViewCore().flex_grow(1.f);
  EXPECT_EQ(style_of(plain).size.width.unit, Style{}.size.width.unit);
  EXPECT_EQ(style_of(plain).flex_shrink, 1.f);
  EXPECT_EQ(style_of(v).size.width.value, 10.f);
}

}  // namespace
}  // namespace vistral_compositor::test
