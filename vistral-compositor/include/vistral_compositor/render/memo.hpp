// Memoised subtrees: a view carrying a `MemoNode` stands for a subtree that is built, mounted
// and laid out only when its dependency hash or its slot's size changed; otherwise the nodes and
// rectangles kept from before are reused. Either way they are spliced into the frame's node list
// right after the slot.
//
//   std::vector<TakenMemo> taken;
//   render::memo::take_memo_builders(view, taken);  // view: the frame's ViewCore
//   ... mount and lay out the frame ...
//   if (!taken.empty()) render::memo::splice_memos(mounted.nodes, layout, taken, registry, engine);
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::render::memo {

// A builder taken out of a memo view, with the slot's own style.
struct TakenMemo {
  std::uint64_t key = 0;
  std::uint64_t hash = 0;
  MemoBuilder builder;
  Style slot_style;
};

// A subtree kept between frames: the wrapper node (index 0) and the built subtree, each with
// its rectangle relative to the wrapper's origin.
struct MemoEntry {
  LayoutTree tree = LayoutTree::make();
  std::vector<MountedNode> nodes;
  std::vector<Rect> rects;
  std::uint64_t hash = 0;
  float width = 0.f;  // the slot size it was laid out at
  float height = 0.f;
};

struct MemoRegistry {
  std::unordered_map<std::uint64_t, MemoEntry> entries;
  std::unordered_set<std::uint64_t> seen;  // keys met by the current splice
};

// Appends (key, hash, builder, style) for every memo view that still holds its builder, in
// pre-order; the memo keeps its key and hash.
void take_memo_builders(ViewCore& view, std::vector<TakenMemo>& out);

// Builds or reuses each taken memo, inserts copies of its nodes after its slot (synthetic layout
// ids counting down from 2^64 − 1, rectangles placed in the slot) and forgets entries whose key
// was not taken this frame.
void splice_memos(std::vector<MountedNode>& nodes, ComputedLayout& layout,
                  std::vector<TakenMemo>& taken, MemoRegistry& registry,
                  vistral_text::TypesetterProsa& engine);

}  // namespace vistral_compositor::render::memo
