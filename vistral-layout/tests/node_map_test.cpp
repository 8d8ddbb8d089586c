/*
 * Checks a hash map keyed by node id against std::unordered_map, then its empty state and what
 * clearing it gives up and keeps. Each test builds its own map, so the order in which they run
 * does not matter.
 */
#include "vistral_layout/node_map.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>

namespace vistral_layout {
namespace {

// Engine ids carry a generation in the high bits: keys that differ only there, or only in the
// low bits, must stay apart.
TEST(NodeMap, AgreesWithAStandardMapOverGrowthAndOverwrites) {
  for (const std::uint64_t seed : {0ull, 1ull, 0x9e3779b97f4a7c15ull}) {
    NodeMap<int> map(NodeIdHash{seed});
    std::unordered_map<NodeId, int> reference;
    for (NodeId i = 0; i < 3000; ++i) {
      // The low part stays below 1000 and the high part runs from 0 to 2. For example, i = 0 gives
      // id 0 and i = 1000 gives 1 << 32, two keys equal in their low 32 bits.
      const NodeId id = (i % 3) << 32 | (i * 7 % 1000);
      map.insert_or_assign(id, static_cast<int>(i));
      reference.insert_or_assign(id, static_cast<int>(i));
    }
    ASSERT_EQ(map.size(), reference.size());
    for (const auto& [id, value] : reference) {
      ASSERT_TRUE(map.contains(id));
      EXPECT_EQ(map.at(id), value);
    }
    // Absent on both sides: generation 5 over a stored low part, and the first low part past the
    // range.
    EXPECT_EQ(map.find(5ull << 32), nullptr);
    EXPECT_EQ(map.find(1000), nullptr);
    EXPECT_LE(map.size(), map.capacity());
  }
}

TEST(NodeMap, EmptyMapFindsNothingAndAtStops) {
  NodeMap<int> map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(0), nullptr);
  EXPECT_EQ(map.capacity(), 0u);
  EXPECT_DEATH((void)map.at(4), "el nodo 4 no está en el mapa");
}

TEST(NodeMap, ClearReleasesValuesAndKeepsTheTable) {
  auto shared = std::make_shared<int>(7);
  NodeMap<std::shared_ptr<int>> map;
  for (NodeId i = 0; i < 100; ++i)
    map.insert_or_assign(i, shared);
  // One hundred copies in the map plus the local one.
  EXPECT_EQ(shared.use_count(), 101);
  const std::size_t capacity = map.capacity();

  map.clear();
  EXPECT_EQ(shared.use_count(), 1);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_EQ(map.find(3), nullptr);
  EXPECT_EQ(map.capacity(), capacity);

  map.insert_or_assign(3, shared);
  EXPECT_EQ(*map.at(3), 7);
  EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace vistral_layout
