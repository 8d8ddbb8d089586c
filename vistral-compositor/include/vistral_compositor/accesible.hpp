// Accessibility queries over the mounted list, for the runtime's accessibility tree.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::accesible {

// The accessible children of node i in order: its direct children, hidden ones left out with
// their subtrees. An index out of range stops the process.
std::vector<std::size_t> direct_children(std::span<const MountedNode> nodes, std::size_t i);

// The node's own label, else its text, else (with semantics) its tooltip.
std::optional<std::string> etiqueta(const MountedNode& node);

// The node handles a click itself, or is a node with a role of its own whose subtree holds
// exactly one plain clickable node.
bool click_target(std::span<const MountedNode> nodes, std::size_t i);

}  // namespace vistral_compositor::accesible
