// Mounting: a view tree becomes one layout node per view and a flat pre-order list of mounted
// nodes that carries every attribute and handler. Every later stage reads this list, never the
// view tree.
//
//   LayoutTree tree = LayoutTree::make();
//   Mounted m = render::montaje::mount(tree, std::move(view));
//   // m.nodes[0] is the root; node i's descendants are i + 1 .. m.nodes[i].subtree_end - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vistral_compositor/view.hpp"
#include "vistral_layout/layout_tree.hpp"

namespace vistral_compositor {

using vistral_layout::ComputedLayout;
using vistral_layout::LayoutTree;
using vistral_layout::NodeId;
using vistral_layout::Rect;

// One mounted view. The common attributes sit inline; the rare ones stay in the `ViewRare` the
// view brought, read through `raro()`, which gives the defaults when there is none.
struct MountedNode {
  NodeId layout_node = 0;       // also the key of the layout and of the measuring maps
  std::size_t subtree_end = 0;  // one past the last descendant
  std::optional<std::uint64_t> memo_key;
  bool has_layout_builder = false;
  bool over_layer = false;
  bool clip = false;
  std::optional<float> alpha;
  double radius = 0.0;
  std::optional<Color> fill;
  std::optional<Color> hover_fill;
  std::shared_ptr<const TextSpec> text;  // immutable once mounted, so copies share it
  std::unique_ptr<SemanticsSpec> semantics;
  MsgBox on_click;
  Painter paint_with;
  std::shared_ptr<plat::vector::Scene> underlay;  // filled by the animation registry
  RarePtr rare;                                  // without memo, layout builder and intrinsic size

  MountedNode() = default;
  MountedNode(MountedNode&&) noexcept = default;
  MountedNode& operator=(MountedNode&&) noexcept = default;

  const ViewRare& raro() const;
  // The rare record for changing, created when absent.
  ViewRare& raro_mut();
  // An independent copy: messages copied, closures and shared payloads shared.
  MountedNode clone() const;
};

// What measuring reads of a text leaf: its spec, shared with its node (colour and runs are not
// read), so that mounting copies no text.
using TextMeasure = std::shared_ptr<const TextSpec>;

// Measuring inputs by node id, in flat tables that keep their storage from frame to frame.
using vistral_layout::NodeIdHash;
using vistral_layout::NodeMap;
using vistral_layout::random_seed;
// A map with a fresh random seed.
template <class V>
NodeMap<V> new_node_map() {
  return NodeMap<V>(NodeIdHash{random_seed()});
}

struct Mounted {
  std::vector<MountedNode> nodes;  // pre-order; the root's subtree_end is the length
  NodeMap<TextMeasure> text_measures = new_node_map<TextMeasure>();  // text leaves without runs
  NodeMap<IntrinsicSize> intrinsic = new_node_map<IntrinsicSize>();  // leaves that set one
  NodeId root = 0;
};

namespace render::montaje {

// Creates layout nodes for the view and its subtree; neither clears the tree nor lays it out.
Mounted mount(LayoutTree& tree, ViewCore&& view);
template <class Msg>
Mounted mount(LayoutTree& tree, View<Msg>&& view) {
  return mount(tree, std::move(view).take_core());
}

// What one mount appends to. `previous_ids` absent: create layout nodes; present: the last
// frame's ids by pre-order position, reused (a changed style replaces the stored one and marks
// the node dirty). `id_stack` is scratch shared by the whole recursion.
struct MountTarget {
  LayoutTree& tree;
  std::vector<MountedNode>& nodes;
  NodeMap<TextMeasure>& text_measures;
  NodeMap<IntrinsicSize>& intrinsic;
  std::optional<std::span<const NodeId>> previous_ids;
  std::vector<NodeId>& id_stack;
  // Which positions set no style, by pre-order position: the last frame's (a node that kept
  // the default needs no comparison) and, when given, this frame's, appended.
  std::span<const std::uint8_t> previous_plain_styles = {};
  std::vector<std::uint8_t>* plain_styles = nullptr;
};
// Mounts one view and its subtree; returns the view's layout node.
NodeId mount_recursive(MountTarget& target, ViewCore&& view);

}  // namespace render::montaje
}  // namespace vistral_compositor
