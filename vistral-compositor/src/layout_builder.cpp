/*
 * Expands views whose content depends on the size they are given. A first pass mounts and lays out
 * the unexpanded tree to learn each builder's size, then a second tree from the same view function
 * has its builders replaced by their results. Sizes and builders are paired only by position, so
 * collection and expansion must meet the builders in the same order.
 */
#include "vistral_compositor/layout_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "vistral_compositor/render/medicion.hpp"
#include "vistral_compositor/view_access.hpp"

namespace vistral_compositor::layout_builder {

bool has_layout_builder(const ViewCore& core) {
  const ViewData& view = ViewAccess::data(core);
  if (view.rare && view.rare->layout_builder) return true;
  return std::any_of(view.children.begin(), view.children.end(),
                     [](const ViewCore& child) { return has_layout_builder(child); });
}

std::vector<Constraints> collect_builder_constraints(std::span<const MountedNode> nodes,
                                                     const ComputedLayout& layout) {
  std::vector<Constraints> out;
  std::size_t i = 0;
  while (i < nodes.size()) {
    const MountedNode& node = nodes[i];
    if (!node.has_layout_builder) {
      ++i;
      continue;
    }
    const Rect r = layout.get(node.layout_node).value_or(Rect{});
    // A builder without a rectangle still adds a zero entry, as leaving it out would shift the
    // sizes of all later ones.
    out.push_back({r.w, r.h});
    // Its children are replaced by the builder's result, so builders among them never pair.
    i = std::max(i + 1, node.subtree_end);
  }
  return out;
}

ViewCore expand_rec(ViewCore&& core, std::span<const Constraints> constraints, std::size_t& index) {
  ViewData& view = ViewAccess::data(core);
  if (view.rare && view.rare->layout_builder) {
    // Taking the builder out leaves an ordinary node, so the expanded tree does not ask for this
    // builder again.
    const LayoutBuilder builder = std::exchange(view.rare->layout_builder, {});
    const Constraints c = index < constraints.size() ? constraints[index] : Constraints{};
    ++index;
    view.children.clear();
    view.children.push_back(builder(c));
    // Returns without descending into the result, which keeps index in step with the collected
    // sizes.
    return std::move(core);
  }
  for (ViewCore& child : view.children)
    child = expand_rec(std::move(child), constraints, index);
  return std::move(core);
}

// Calls view_fn twice when there is a builder, so it must give the same structure both times.
ViewCore resolve(const std::function<ViewCore()>& view_fn, Constraints frame,
                 vistral_text::TypesetterProsa& engine) {
  ViewCore first = view_fn();
  if (!has_layout_builder(first)) return first;

  LayoutTree tree = LayoutTree::make();
  const Mounted mounted = render::montaje::mount(tree, std::move(first));
  const auto layout =
      render::medicion::compute_layout(tree, mounted, frame.width, frame.height, engine);
  if (!layout)
    halt(fmt::format("layout layout_builder pasada 1: {}", debug_string(layout.error())));
  const std::vector<Constraints> constraints = collect_builder_constraints(mounted.nodes, *layout);

  // The first tree went into the mount; the view function gives the same tree again.
  std::size_t index = 0;
  return expand_rec(view_fn(), constraints, index);
}

}  // namespace vistral_compositor::layout_builder
