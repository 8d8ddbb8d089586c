#include "plat/layout/engine.hpp"

#include <gtest/gtest.h>

namespace plat::layout {
namespace {

Style sized(float w, float h) {
  Style s;
  s.size = {Dimension::length(w), Dimension::length(h)};
  return s;
}

Style grow(float g) {
  Style s;
  s.flex_grow = g;
  return s;
}

constexpr Size<AvailableSpace> kMax{AvailableSpace::max_content(), AvailableSpace::max_content()};

TEST(Engine, TwoGrowingChildrenShareTheRow) {
  Engine e;
  const NodeId a = *e.new_leaf(grow(1));
  const NodeId b = *e.new_leaf(grow(1));
  const NodeId root = *e.new_with_children(sized(300, 200), std::vector<NodeId>{a, b});
  ASSERT_TRUE(e.compute_layout(root, kMax));
  EXPECT_EQ(e.layout(a).location.x, 0.0f);
  EXPECT_EQ(e.layout(a).size.width, 150.0f);
  EXPECT_EQ(e.layout(a).size.height, 200.0f);
  EXPECT_EQ(e.layout(b).location.x, 150.0f);
  EXPECT_EQ(e.layout(b).size.width, 150.0f);
}

TEST(Engine, RoundingSharesEdges) {
  Engine e;
  std::vector<NodeId> kids;
  for (int i = 0; i < 3; ++i)
    kids.push_back(*e.new_leaf(grow(1)));
  const NodeId root = *e.new_with_children(sized(100, 10), kids);
  ASSERT_TRUE(e.compute_layout(root, kMax));
  EXPECT_EQ(e.layout(kids[0]).size.width, 33.0f);
  EXPECT_EQ(e.layout(kids[1]).location.x, 33.0f);
  EXPECT_EQ(e.layout(kids[1]).size.width, 34.0f);
  EXPECT_EQ(e.layout(kids[2]).location.x, 67.0f);
  EXPECT_EQ(e.layout(kids[2]).size.width, 33.0f);
}

}  // namespace
}  // namespace plat::layout
