// What the algorithm files share: one computation's context over the node store, and the
// entry points each algorithm file provides. The values, style resolution, layout calls,
// caches and the store itself sit in their own headers, all included from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cache.hpp"
#include "layout_io.hpp"
#include "opt_float.hpp"
#include "plat/layout/engine.hpp"
#include "resolve.hpp"
#include "tree.hpp"
#include "values.hpp"

namespace plat::layout::detail {

namespace flex {
struct Buffers;
}

// One computation: the tree, the measure callback and the cache mode in use.
class Context {
 public:
  Context(Tree& tree, const MeasureFn* measure);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const Style& style(Index n) const { return tree_.extras[n].style; }
  const ItemStyle& item_style(Index n) const { return tree_.items[n].style; }
  // The node's box values against this containing block, resolved once where they can be.
  // Read in place where the stored values serve, else resolved into `scratch`.
  const ResolvedBox& box(Index n, Size<OptF> parent, ResolvedBox& scratch) const {
    if (tree_.nodes[n].fixed_box) return tree_.items[n].box;
    scratch = resolve_box(tree_.extras[n].style, parent);
    return scratch;
  }
  // The box values stored with the item data; only for a node whose fixed_box is set.
  const ResolvedBox& stored_box(Index n) const { return tree_.items[n].box; }
  bool plain_leaf(Index n) const {
    const Node& node = tree_.nodes[n];
    return node.plain_box && node.children.empty();
  }
  const std::vector<Index>& children(Index n) const { return tree_.nodes[n].children; }
  void set_layout(Index n, const Layout& l) { tree_.unrounded[n] = l; }
  // The node's box, to be written in place.
  Layout& layout_of(Index n) { return tree_.unrounded[n]; }

  // Lays out (or sizes) a child, through its cache.
  LayoutOutput layout_child(Index n, const LayoutInput& in);
  // Without size styles of its own, a leaf or a flex container gives the same answer in both
  // sizing modes; its results are then all asked and kept as content sizes, so that one cached
  // answer serves both. Callers building a request set it so, sparing layout_child a copy.
  SizingMode sizing_for(Index n, SizingMode requested) const {
    const Node& node = tree_.nodes[n];
    return node.auto_sized && (node.children.empty() || node.display == Display::Flex)
               ? SizingMode::ContentSize
               : requested;
  }
  Size<float> measure_child(Index n, Size<OptF> known, Size<OptF> parent,
                            Size<AvailableSpace> available, SizingMode sizing);
  LayoutOutput perform_child(Index n, Size<OptF> known, Size<OptF> parent,
                             Size<AvailableSpace> available, SizingMode sizing,
                             Line<bool> collapsible);
  // Working lists for one flex container, held until the lease ends; nested containers get
  // their own.
  class FlexBuffers {
   public:
    explicit FlexBuffers(Context& cx);
    ~FlexBuffers() { --cx_.flex_depth_; }
    FlexBuffers(const FlexBuffers&) = delete;
    FlexBuffers& operator=(const FlexBuffers&) = delete;
    flex::Buffers* operator->() const { return buffers_; }

   private:
    Context& cx_;
    flex::Buffers* buffers_;
  };
  FlexBuffers flex_buffers() { return FlexBuffers(*this); }

  // Zero boxes for a hidden subtree.
  void hide(Index n);
  // The leaf's measure callback, or zero without one.
  Size<float> measure_leaf(Index n, Size<OptF> known, Size<AvailableSpace> available);

 private:
  // Runs the node's algorithm (a cache miss) and keeps the result.
  LayoutOutput compute(Index n, const LayoutInput& in, std::uint8_t mode);
  // Marks for the rounding pass that the node's children may have new boxes.
  void note_ran(Index n);

  Tree& tree_;
  const MeasureFn* measure_;
  std::uint64_t performs_ = 0;  // full layouts run so far in this computation
  std::vector<std::unique_ptr<flex::Buffers>> flex_buffers_;  // by nesting depth
  std::size_t flex_depth_ = 0;
};

// An absolutely positioned box laid out inside its containing block (`area`, the padding box):
// its size and used margins; the caller places it.
struct AbsoluteBox {
  Size<float> size{};
  Size<float> content_size{};
  Sides<float> margin{};
  Sides<float> padding{};
  Sides<float> border{};
  Sides<OptF> inset{};  // resolved against the containing block
};
AbsoluteBox layout_absolute_box(Context& cx, Index child, Size<float> area, Size<OptF> parent);
// Offset in the containing block along one axis: from the start inset, else from the end
// inset, else the static position.
float place_absolute(OptF start_inset, OptF end_inset, float margin_start, float margin_end,
                     float extent, float size, float static_position);

// --- the algorithms ---
LayoutOutput compute_flexbox(Context& cx, Index node, const LayoutInput& in);
LayoutOutput compute_block(Context& cx, Index node, const LayoutInput& in);
LayoutOutput compute_grid(Context& cx, Index node, const LayoutInput& in);
LayoutOutput compute_leaf(Context& cx, Index node, const LayoutInput& in);
void compute_root(Context& cx, Index root, Size<AvailableSpace> available);
// Rounds the boxes of the root's subtree that changed since the last pass (all of them after
// a computation without rounding or from another root).
void round_layout(Tree& tree, Index root);

}  // namespace plat::layout::detail
