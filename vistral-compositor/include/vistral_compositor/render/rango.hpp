// Painting: a contiguous range of the mounted, laid-out node list becomes drawing commands of a
// vector scene, in pre-order, so later nodes draw over earlier ones (the order hit testing
// picks the topmost node in). This is the one place where node attributes become pixels.
//
//   plat::vector::Scene scene;
//   const PaintFrame frame{.nodes = mounted.nodes, .layout = layout, .hovered = hovered};
//   render::rango::paint_range(scene, frame, engine, 0, mounted.nodes.size());
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "plat/vector/scene.hpp"
#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor {

// What a paint pass reads of a frame.
struct PaintFrame {
  std::span<const MountedNode> nodes;
  const ComputedLayout& layout;
  std::optional<std::size_t> hovered;      // the node under the pointer that has a hover fill
  std::optional<std::size_t> drop_target;  // during a drag, the node under the pointer taking it
};

namespace render::rango {

// Open clip layers at most; a deeper clipping node does not clip its descendants (nor its
// images to their rounded rectangle).
inline constexpr std::size_t kMaxClips = 3;

// Takes whole subtrees off a painter, as the repaint cache does with the ones that did not
// change. Asked at each node while no clip of the painter's is deeper than `kMaxClips`.
class SubtreeSource {
 public:
  virtual ~SubtreeSource() = default;
  // Appends the look of nodes [i, end) under `transform` and says so; false leaves them to be
  // painted node by node.
  virtual bool append(plat::vector::Scene& scene, std::size_t i, std::size_t end,
                      const plat::vector::Affine& transform) = 0;
};

// Paints nodes [start, end) under `base`; start ≤ end ≤ the node count. The first node is
// painted even when it heads an over-layer; later over-layer subtrees are left to the
// over-layer pass. Every layer opened is closed before it returns, also when the range ends
// inside an open subtree. Blend and opacity layers open only while fewer than `max_capas`
// layers are open; masks always apply. Reports to the layer probe when it is on.
void paint_range(plat::vector::Scene& scene, const PaintFrame& frame,
                 vistral_text::TypesetterProsa& typesetter, std::size_t start, std::size_t end,
                 const plat::vector::Affine& base = {}, SubtreeSource* subtrees = nullptr);

}  // namespace render::rango
}  // namespace vistral_compositor
