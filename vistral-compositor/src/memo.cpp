/*
 * Builds memoised subtrees and copies them into a mounted node list, so a slot whose hash and size
 * are unchanged skips both building and layout. Builders have to be collected with
 * take_memo_builders before the view is mounted, because mounting drops the memo data and keeps
 * just its key. Once the slots have rectangles, splice_memos matches keys to nodes, refreshes the
 * registry and inserts the copies with their own ids and rectangles.
 */
#include "vistral_compositor/render/memo.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::render::memo {

namespace {

// Mounts the built subtree under a wrapper with the slot's style, lays it out at the slot's size
// and keeps every node's rectangle relative to the wrapper.
MemoEntry build_entry(TakenMemo& taken, LayoutTree tree, Rect slot,
                      vistral_text::TypesetterProsa& engine) {
  ViewCore wrapper = ViewCore().style(taken.slot_style).child(taken.builder());

  // The tree may come from a replaced entry, and its old nodes must go before new ones are
  // mounted.
  tree.clear();
  Mounted mounted = montaje::mount(tree, std::move(wrapper));
  const auto layout = medicion::compute_layout(tree, mounted, slot.w, slot.h, engine);
  if (!layout) halt(fmt::format("layout memo: {}", debug_string(layout.error())));

  // Mounting puts the root first, so the front node is the wrapper and its rectangle is the
  // origin.
  const Rect origin = layout->get(mounted.nodes.front().layout_node).value_or(Rect{});
  std::vector<Rect> rects;
  rects.reserve(mounted.nodes.size());
  for (const MountedNode& node : mounted.nodes) {
    Rect r = layout->get(node.layout_node).value_or(Rect{});
    r.x -= origin.x;
    r.y -= origin.y;
    rects.push_back(r);
  }
  return MemoEntry{.tree = std::move(tree),
                   .nodes = std::move(mounted.nodes),
                   .rects = std::move(rects),
                   .hash = taken.hash,
                   .width = slot.w,
                   .height = slot.h};
}

}  // namespace

// Visits parents before children. Swapping the builder for an empty one means a second walk over
// the same view collects nothing.
void take_memo_builders(ViewCore& core, std::vector<TakenMemo>& out) {
  ViewData& view = ViewAccess::data(core);
  if (view.rare && view.rare->memo && view.rare->memo->builder) {
    MemoNode& memo = *view.rare->memo;
    out.push_back({memo.key, memo.hash, std::exchange(memo.builder, {}), style_of(core)});
  }
  for (ViewCore& child : view.children)
    take_memo_builders(child, out);
}

void splice_memos(std::vector<MountedNode>& nodes, ComputedLayout& layout,
                  std::vector<TakenMemo>& taken, MemoRegistry& registry,
                  vistral_text::TypesetterProsa& engine) {
  registry.seen.clear();
  // One counter serves the whole call, so copies from different memos do not share an id.
  std::uint64_t next_id = std::numeric_limits<std::uint64_t>::max();

  for (TakenMemo& memo : taken) {
    // Marked before the early exits, so an entry survives the final sweep even when its slot has
    // no node or rectangle this time.
    registry.seen.insert(memo.key);
    const auto slot_at = std::find_if(nodes.begin(), nodes.end(),
                                      [&](const MountedNode& n) { return n.memo_key == memo.key; });
    if (slot_at == nodes.end()) continue;
    const std::size_t s = static_cast<std::size_t>(slot_at - nodes.begin());
    const std::optional<Rect> slot = layout.get(nodes[s].layout_node);
    if (!slot) continue;

    auto found = registry.entries.find(memo.key);
    // Exact float equality: a half-pixel resize rebuilds, a NaN size always does.
    const bool reuse = found != registry.entries.end() && found->second.hash == memo.hash &&
                       found->second.width == slot->w && found->second.height == slot->h;
    if (!reuse) {
      LayoutTree tree = LayoutTree::make();
      if (found != registry.entries.end()) {
        tree = std::move(found->second.tree);
        registry.entries.erase(found);
      }
      registry.entries.insert_or_assign(memo.key,
                                        build_entry(memo, std::move(tree), *slot, engine));
      // The erase and insert above leave the earlier iterator unusable, hence a second lookup.
      found = registry.entries.find(memo.key);
    }
    if (found == registry.entries.end()) halt("insertado o reusado");
    const MemoEntry& entry = found->second;

    // The slot stands in for the wrapper; the built subtree follows it.
    const std::size_t k = entry.nodes.size() - 1;
    if (k == 0) continue;
    std::vector<MountedNode> copies;
    copies.reserve(k);
    for (std::size_t j = 1; j <= k; ++j) {
      MountedNode copy = entry.nodes[j].clone();
      copy.layout_node = next_id--;
      // Entry node j lands at s + j. With s = 2, an entry node ending at 3 ends at 5 in the list.
      copy.subtree_end = entry.nodes[j].subtree_end + s;
      const Rect& r = entry.rects[j];
      layout.insert(copy.layout_node, Rect{r.x + slot->x, r.y + slot->y, r.w, r.h});
      copies.push_back(std::move(copy));
    }
    // Must run before the insert, since the copies already hold their final ends. With s = 2 and k
    // = 3 the slot's own end goes from 3 to 6, while a node ending at 2 lies wholly before the
    // slot and stays.
    for (MountedNode& node : nodes) {
      if (node.subtree_end > s) node.subtree_end += k;
    }
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(s) + 1,
                 std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
  }

  std::erase_if(registry.entries,
                [&](const auto& item) { return !registry.seen.contains(item.first); });
}

}  // namespace vistral_compositor::render::memo
