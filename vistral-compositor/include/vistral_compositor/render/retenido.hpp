// The retained incremental mount: when the new tree has the last frame's shape, it lands on the
// existing layout nodes and only nodes whose style or measuring inputs changed are marked dirty,
// so the layout engine keeps its cached sizes; otherwise the tree is cleared and mounted afresh.
//
//   auto [mounted, retained, recycled] = render::retenido::mount_incremental_reciclando(
//       tree, std::move(view), std::move(last_retained), std::move(last_mounted));
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::render::retenido {

// What the next frame needs to tell whether the tree kept its shape. Valid only with the layout
// tree it was built on: whoever clears that tree drops this too.
struct RetainedLayout {
  std::vector<NodeId> node_ids;                          // by pre-order position
  std::vector<std::size_t> child_counts;                 // the shape fingerprint
  std::vector<std::optional<std::uint64_t>> signatures;  // measure signatures by position
  std::vector<std::uint8_t> plain_styles;                // 1 where the view set no style
  std::vector<std::size_t> spare_counts;
  std::vector<std::optional<std::uint64_t>> spare_signatures;
  std::vector<std::uint8_t> spare_plain_styles;
  std::vector<NodeId> id_stack;
  NodeId root = 0;
};

struct IncrementalMount {
  Mounted mounted;
  RetainedLayout retained;
  bool recycled = false;  // the last frame's layout nodes were reused
};

IncrementalMount mount_incremental_reciclando(LayoutTree& tree, ViewCore&& view,
                                              std::optional<RetainedLayout> previous,
                                              std::optional<Mounted> previous_mounted);
template <class Msg>
IncrementalMount mount_incremental_reciclando(LayoutTree& tree, View<Msg>&& view,
                                              std::optional<RetainedLayout> previous,
                                              std::optional<Mounted> previous_mounted) {
  return mount_incremental_reciclando(tree, std::move(view).take_core(), std::move(previous),
                                      std::move(previous_mounted));
}

// Appends the number of children of the view and of every descendant, in pre-order. A memo
// view counts as childless and its children are skipped, as mounting drops them.
void view_child_counts(const ViewCore& view, std::vector<std::size_t>& out);

// 0 for a node that is never measured (no text or coloured runs, and no intrinsic size); none
// for rich text, measured every frame; else a hash of what its size depends on: the text's
// measuring inputs and the intrinsic size of a leaf.
std::optional<std::uint64_t> measure_sig_of(const MountedNode& node, const Mounted& mounted);

// Swaps the new lists in; the old ones become the spare buffers.
void intercambiar_retenido(RetainedLayout& retained, std::vector<std::size_t>& counts,
                           std::vector<std::optional<std::uint64_t>>& signatures);

}  // namespace vistral_compositor::render::retenido
