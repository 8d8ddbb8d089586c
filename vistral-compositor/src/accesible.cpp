/*
 * Answers questions about the flat list of mounted nodes: a node's children, its label and whether
 * it takes clicks. A subtree is the run from a node's index up to its subtree_end, capped at the
 * list's size. Nothing is stored between calls, and the nodes are only read.
 */
#include "vistral_compositor/accesible.hpp"

#include <algorithm>

namespace vistral_compositor::accesible {

namespace {

bool transparent(const MountedNode& node) {
  return !node.semantics || node.semantics->role == SemanticRole::GenericContainer;
}

bool clickable(const MountedNode& node) {
  return node.on_click.has_value() || static_cast<bool>(node.raro().on_click_at);
}

}  // namespace

std::vector<std::size_t> direct_children(std::span<const MountedNode> nodes, std::size_t i) {
  if (i >= nodes.size()) halt("accesible: índice de nodo fuera de la lista");
  std::vector<std::size_t> out;
  const std::size_t end = std::min(nodes[i].subtree_end, nodes.size());
  // Jumps from one child to the next: a child at 1 whose subtree_end is 4 leads to 4, and j + 1
  // guarantees progress.
  for (std::size_t j = i + 1; j < end; j = std::max(j + 1, nodes[j].subtree_end)) {
    const SemanticsSpec* s = nodes[j].semantics.get();
    if (!(s && s->hidden == true)) out.push_back(j);
  }
  return out;
}

std::optional<std::string> etiqueta(const MountedNode& node) {
  if (node.semantics && node.semantics->label) return *node.semantics->label;
  if (node.text) return node.text->text;
  if (node.semantics && node.raro().tooltip) return node.raro().tooltip;
  return std::nullopt;
}

bool click_target(std::span<const MountedNode> nodes, std::size_t i) {
  if (i >= nodes.size()) return false;
  if (clickable(nodes[i])) return true;
  if (transparent(nodes[i])) return false;
  const std::size_t end = std::min(nodes[i].subtree_end, nodes.size());
  // With two candidates it is unclear which click is meant, so only exactly one makes this node a
  // target.
  int candidates = 0;
  for (std::size_t j = i + 1; j < end && candidates < 2; ++j) {
    if (transparent(nodes[j]) && clickable(nodes[j])) ++candidates;
  }
  return candidates == 1;
}

}  // namespace vistral_compositor::accesible
