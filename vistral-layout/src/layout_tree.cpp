/*
 * Builds layout nodes in the engine, runs its computation and turns the parent-relative results
 * into absolute rectangles keyed by node id. Both compute methods let the engine lay out root
 * first, then reserve room and have flatten walk the subtree. Engine errors are passed back as
 * LayoutError values, while an id unknown to flatten aborts the process.
 */
#include "vistral_layout/layout_tree.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "plat/sys/diag.hpp"

namespace vistral_layout {
namespace {

using plat::layout::AvailableSpace;
using plat::layout::Size;

// Floats as a diagnostic shows them: shortest form, always with a decimal point.
std::string float_text(float v) {
  std::string s = fmt::format("{}", v);
  // 150 becomes 150.0, while 1.5 and exponent forms such as 1e+20 stay as they are, and so do inf
  // and nan.
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

LayoutError from_engine(const plat::layout::Error& e) {
  return LayoutError::engine(plat::layout::to_string(e));
}

Size<AvailableSpace> definite(float width, float height) {
  return {AvailableSpace::definite(width), AvailableSpace::definite(height)};
}

}  // namespace

std::string debug_string(const Rect& r) {
  return fmt::format("Rect {{ x: {}, y: {}, w: {}, h: {} }}", float_text(r.x), float_text(r.y),
                     float_text(r.w), float_text(r.h));
}

std::string to_string(const LayoutError& e) {
  return "plat_layout: " + e.message;
}

std::string debug_string(const LayoutError& e) {
  std::string quoted;
  for (char c : e.message) {
    // Only quotes and backslashes are escaped, so a"b gives Engine("a\"b"); a line break passes
    // through raw.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "Engine(\"" + quoted + "\")";
}

std::optional<Rect> ComputedLayout::get(NodeId node) const {
  const Rect* r = map_.find(node);
  if (!r) return std::nullopt;
  return *r;
}

std::size_t ComputedLayout::capacity() const {
  return map_.capacity();
}

void ComputedLayout::limpiar() {
  // An empty map counts as one entry. With 10 entries and room for 1024, 1024 > 40, so a new table
  // with room for at least 20 takes over; with 400 entries, 1024 is below 1600 and the table
  // stays.
  const std::size_t n = std::max<std::size_t>(map_.size(), 1);
  if (capacity() > 4 * n) {
    Map fresh;
    fresh.reserve(2 * n);
    map_ = std::move(fresh);
    return;
  }
  map_.clear();
}

LayoutTree LayoutTree::make() {
  return LayoutTree{};
}

std::expected<NodeId, LayoutError> LayoutTree::leaf(Style style) {
  auto id = engine_.new_leaf(std::move(style));
  if (!id) return std::unexpected(from_engine(id.error()));
  return *id;
}

std::expected<NodeId, LayoutError> LayoutTree::node(Style style, std::span<const NodeId> children) {
  auto id = engine_.new_with_children(std::move(style), children);
  if (!id) return std::unexpected(from_engine(id.error()));
  return *id;
}

void LayoutTree::clear() {
  engine_.clear();
}

std::expected<ComputedLayout, LayoutError> LayoutTree::compute(NodeId root, float width,
                                                               float height) {
  // An unknown root comes back from here as an error, before flatten could abort on it.
  if (auto r = engine_.compute_layout(root, definite(width, height)); !r) {
    return std::unexpected(from_engine(r.error()));
  }
  ComputedLayout out;
  // Every node of the tree at most: no rehashing while the rectangles go in.
  out.reserve(engine_.node_count());
  if (auto r = flatten(*this, root, 0.0f, 0.0f, out); !r) return std::unexpected(r.error());
  return out;
}

std::expected<ComputedLayout, LayoutError> LayoutTree::compute_with_measure_reciclando(
    NodeId root, float width, float height, const MeasureFn& measure,
    std::optional<ComputedLayout> previous) {
  if (auto r = engine_.compute_layout(root, definite(width, height), measure); !r) {
    return std::unexpected(from_engine(r.error()));
  }
  ComputedLayout out = previous ? std::move(*previous) : ComputedLayout{};
  // This must run before anything is inserted: it judges the storage by the previous result's
  // entry count, and it drops ids that are no longer laid out.
  out.limpiar();
  out.reserve(engine_.node_count());
  if (auto r = flatten(*this, root, 0.0f, 0.0f, out); !r) return std::unexpected(r.error());
  return out;
}

std::expected<void, LayoutError> flatten(const LayoutTree& tree, NodeId node, float parent_x,
                                         float parent_y, ComputedLayout& out) {
  const plat::layout::Engine& e = tree.engine();
  if (!e.contains(node)) {
    plat::sys::write_line(plat::sys::Stream::Err,
                          fmt::format("vistral-layout: el nodo {} no está en el árbol", node));
    std::abort();
  }
  const plat::layout::Layout& l = e.layout(node);
  // The engine's location is relative to the parent: a child at (20, 30) under a parent at (10,
  // 12) gets (30, 42), which is then the origin for its own children.
  const float x = parent_x + l.location.x;
  const float y = parent_y + l.location.y;
  out.insert(node, Rect{x, y, l.size.width, l.size.height});
  for (NodeId child : e.children(node)) {
    if (auto r = flatten(tree, child, x, y, out); !r) return r;
  }
  return {};
}

}  // namespace vistral_layout
