// Layout builders: a view whose content depends on the size it gets. A first pass mounts and
// lays out the tree to learn each builder view's size; the view function then runs again and
// each builder view's children are replaced by what its builder returns for that size.
//
//   View<Msg> frame = layout_builder::resolve<Msg>([&] { return app.view(model); },
//                                                  {.width = 1200.f, .height = 640.f}, engine);
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::layout_builder {

// The view or a descendant carries a layout builder.
bool has_layout_builder(const ViewCore& view);

// The laid-out size of every mounted node marked as a builder view, in pre-order ((0, 0) without
// a rectangle). A builder view's subtree is skipped, as expand_rec never looks inside it.
std::vector<Constraints> collect_builder_constraints(std::span<const MountedNode> nodes,
                                                     const ComputedLayout& layout);

// Replaces the children of each builder view by the view its builder returns for the next
// constraints ((0, 0) past the end of the list); the returned subtree is not searched.
ViewCore expand_rec(ViewCore&& view, std::span<const Constraints> constraints, std::size_t& index);

// Both passes over a view function called once, or twice when its view holds a builder.
ViewCore resolve(const std::function<ViewCore()>& view_fn, Constraints frame,
                 vistral_text::TypesetterProsa& engine);
template <class Msg, class F>
View<Msg> resolve(F&& view_fn, Constraints frame, vistral_text::TypesetterProsa& engine) {
  return View<Msg>(resolve([&] { return view_fn().take_core(); }, frame, engine));
}

}  // namespace vistral_compositor::layout_builder
