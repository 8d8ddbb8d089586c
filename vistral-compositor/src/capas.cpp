/*
 * Finds, measures and paints what lies above the ordinary content of a mounted tree: subtrees
 * marked over_layer, and nodes with a paint_over or paint_gpu callback. The nodes come as a flat
 * array in which a node's subtree runs from its own index up to subtree_end, so a whole layer is
 * handled as one index range. Rectangles come from the computed layout, and a node without one
 * adds nothing to the bounds and gets no callback. Nothing is kept between calls except the debug
 * switch.
 */
#include "vistral_compositor/render/capas.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "plat/sys/diag.hpp"

namespace vistral_compositor::render::capas {

namespace {

// The node's rectangle, widened by its shadow.
OverBox extent_of(const MountedNode& node, const Rect& r) {
  OverBox e{r.x, r.y, r.x + r.w, r.y + r.h};
  if (!node.rare || !node.rare->shadow) return e;
  const Shadow& s = *node.rare->shadow;
  const auto dx = static_cast<float>(s.offset_x);
  const auto dy = static_cast<float>(s.offset_y);
  // The shadow reaches three blurs plus the spread on each side: blur 4 and spread 2 give 14. With
  // an offset of 10 to the right, the right edge moves out by 24 and the left by only 4.
  const auto grow = static_cast<float>(3.0 * s.blur + s.spread);
  // Taking min and max against the node's own edges keeps the node covered when the shadow is
  // shifted away or has a negative spread.
  return {std::min(e.x0, e.x0 + dx - grow), std::min(e.y0, e.y0 + dy - grow),
          std::max(e.x1, e.x1 + dx + grow), std::max(e.y1, e.y1 + dy + grow)};
}

bool has_paint_over(const MountedNode& node) {
  return node.rare && node.rare->paint_over;
}

}  // namespace

// Joins the boxes in layout coordinates, before any offset. The result is empty when no layer or
// paint_over node has a rectangle.
std::optional<OverBox> over_bbox(std::span<const MountedNode> nodes, const ComputedLayout& layout) {
  std::optional<OverBox> box;
  auto add = [&](const OverBox& e) {
    if (!box) {
      box = e;
      return;
    }
    box = OverBox{std::min(box->x0, e.x0), std::min(box->y0, e.y0), std::max(box->x1, e.x1),
                  std::max(box->y1, e.y1)};
  };
  std::size_t i = 0;
  while (i < nodes.size()) {
    const MountedNode& node = nodes[i];
    if (node.over_layer) {
      const std::size_t end = std::min(node.subtree_end, nodes.size());
      // Each descendant is joined too, since a child may lie outside its layer's root.
      for (std::size_t k = i; k < end; ++k) {
        if (auto r = layout.get(nodes[k].layout_node)) add(extent_of(nodes[k], *r));
      }
      // Moves on by at least one node, so a subtree_end at or before i cannot stall the loop.
      i = std::max(end, i + 1);
      continue;
    }
    if (has_paint_over(node)) {
      if (auto r = layout.get(node.layout_node)) add(extent_of(node, *r));
    }
    ++i;
  }
  if (!box) return std::nullopt;
  // The margin is added once, after the join, so it does not grow with the number of nodes.
  return OverBox{box->x0 - kOverMargin, box->y0 - kOverMargin, box->x1 + kOverMargin,
                 box->y1 + kOverMargin};
}

bool paint_over_layers_at(plat::vector::Scene& scene, const PaintFrame& frame,
                          vistral_text::TypesetterProsa& typesetter, const OverOptions& options) {
  // Moves layout coordinates to a target whose origin sits at the offset: with offset 100, a node
  // at x 130 is drawn at x 30.
  const auto base =
      plat::vector::Affine::translate(-double{options.offset_x}, -double{options.offset_y});
  std::size_t layers = 0;
  std::size_t i = 0;
  while (i < frame.nodes.size()) {
    const MountedNode& node = frame.nodes[i];
    if (!node.over_layer) {
      ++i;
      continue;
    }
    const std::size_t end = std::max(std::min(node.subtree_end, frame.nodes.size()), i + 1);
    if (options.debug) {
      const auto rect = frame.layout.get(node.layout_node);
      const std::string shown =
          rect ? fmt::format("Some({})", vistral_layout::debug_string(*rect)) : "None";
      plat::sys::write_line(plat::sys::Stream::Err,
                            fmt::format("[over] capa #{} idx={} subtree_end={} rect={}", layers, i,
                                        node.subtree_end, shown));
    }
    rango::paint_range(scene, frame, typesetter, i, end, base);
    ++layers;
    // Jumping to the end means an over_layer nested in this one belongs to the range already
    // handed over and does not start a second layer.
    i = end;
  }
  if (options.debug)
    plat::sys::write_line(
        plat::sys::Stream::Err,
        fmt::format("[over] total capas over pintadas: {} (nodos={})", layers, frame.nodes.size()));
  return layers > 0;
}

bool paint_over_at(plat::vector::Scene& scene, std::span<const MountedNode> nodes,
                   const ComputedLayout& layout, vistral_text::TypesetterProsa& typesetter,
                   float offset_x, float offset_y) {
  bool ran = false;
  for (const MountedNode& node : nodes) {
    if (!has_paint_over(node)) continue;
    const auto r = layout.get(node.layout_node);
    if (!r) continue;
    // The offset is taken off the rectangle here, as the callback gets no transform; width and
    // height stay as laid out.
    node.rare->paint_over(scene, typesetter,
                          PaintRect{r->x - offset_x, r->y - offset_y, r->w, r->h});
    ran = true;
  }
  return ran;
}

bool has_over_painter(std::span<const MountedNode> nodes) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [](const MountedNode& n) { return n.over_layer || has_paint_over(n); });
}

bool has_gpu_painter(std::span<const MountedNode> nodes) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [](const MountedNode& n) { return n.rare && n.rare->paint_gpu; });
}

bool paint_gpu(std::span<const MountedNode> nodes, const ComputedLayout& layout,
               const GpuTarget& target) {
  bool ran = false;
  for (const MountedNode& node : nodes) {
    if (!node.rare || !node.rare->paint_gpu) continue;
    const auto r = layout.get(node.layout_node);
    if (!r) continue;
    node.rare->paint_gpu(target.device, target.queue, target.encoder, target.view,
                         PaintRect{r->x, r->y, r->w, r->h}, target.width, target.height);
    ran = true;
  }
  return ran;
}

bool debug_over_from(const plat::sys::Env& env) {
  return env.get("VISTRAL_DEBUG_OVER").has_value();
}

bool debug_over_enabled() {
  // Read once per process, at the first call; later changes to the environment have no effect.
  static const bool on = debug_over_from(plat::sys::Env::process());
  return on;
}

}  // namespace vistral_compositor::render::capas
