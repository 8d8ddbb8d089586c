// The node store: by node index, what a computation reads on every visit, the item data a
// parent reads of its children, the boxes, and the styles and child ids as given.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cache.hpp"
#include "plat/layout/engine.hpp"
#include "resolve.hpp"

namespace plat::layout::detail {

using Index = std::uint32_t;
inline constexpr Index kNoParent = 0xFFFFFFFFu;

// What a parent reads of a child's style on every pass over its items, and a leaf of its own.
struct ItemStyle {
  Display display = Display::Flex;
  Position position = Position::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  Point<Overflow> overflow{};
  std::optional<AlignItems> align_self;
  Sides<bool> margin_is_auto{};
  LengthOrAuto flex_basis{};
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  float scrollbar_width = 0.0f;
  std::optional<float> aspect_ratio;
  Size<bool> size_is_auto{};
  Size<LengthOrAuto> max_size{};
};

// What a parent reads of a child on every pass over its items. Kept apart from the nodes so
// that siblings' values sit side by side.
struct ItemData {
  ItemStyle style{};
  ResolvedBox box{};  // for any containing block where the node's fixed_box is set
};

// The part of a node a computation looks at on every visit, kept small so that a tree's nodes
// stay close.
struct Node {
  bool percent_sized = false;  // the style resolves something against the parent's size
  bool free_sized = false;     // no minimum, maximum or aspect ratio
  bool auto_sized = false;     // free_sized and no size either
  bool fixed_box = false;      // the item data's box serves any containing block
  bool plain_box = false;      // fixed_box, free_sized, no padding, border or scroll bar gutter
  Display display = Display::Flex;
  Index parent = kNoParent;
  std::vector<Index> children;
  Cache cache;
  std::uint64_t computes = 0;
  // The number of the computation in which the node's algorithm last ran: its children's boxes
  // may be new. A node that did not run has no descendant that did.
  std::uint32_t ran = 0;
};

// The rest: the style as given and the ids of the children.
struct NodeExtra {
  Style style;
  std::vector<NodeId> child_ids;
};

// Where a node's rounded box was made from: a rounded box depends only on the unrounded box
// and its absolute position.
struct RoundState {
  bool rounded = false;  // `absolute` is the position the rounded box was made from
  Point<float> absolute{};
};

// Fills the node's values derived from its style.
void derive_from_style(Node& node, ItemData& item, const Style& s);

struct Tree {
  // By node index:
  std::vector<Node> nodes;
  std::vector<ItemData> items;
  std::vector<Layout> unrounded;
  std::vector<Layout> rounded;
  std::vector<NodeExtra> extras;
  std::vector<RoundState> round_states;
  std::uint32_t generation = 0;
  bool rounding = true;
  std::uint32_t computation = 0;  // numbers the computations, for the round states' marks
  // The root of the last rounding pass, while every rounded box below it is current.
  Index rounded_root = kNoParent;
  // The nodes of the tree before the last clear: new nodes take their vectors in order, so a
  // tree rebuilt every frame reuses the last one's storage instead of freeing and allocating
  // thousands of small vectors. What the new tree leaves unused goes at the next clear.
  std::vector<Node> spare_nodes;
  std::vector<NodeExtra> spare_extras;
  std::size_t next_spare = 0;

  NodeId id_of(Index i) const { return (std::uint64_t{generation} << 32) | i; }
  std::optional<Index> index_of(NodeId id) const;
};

}  // namespace plat::layout::detail
