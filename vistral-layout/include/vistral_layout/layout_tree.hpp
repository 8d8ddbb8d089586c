// The toolkit's layout tree: one layout node per mounted view, laid out by the engine, and the
// absolute window rectangle of every node after a computation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "plat/layout/engine.hpp"
#include "vistral_layout/node_map.hpp"

namespace vistral_layout {

using Style = plat::layout::Style;
// The leaf measure callback: known content sizes, available space and the leaf's id give the
// leaf's content size.
using MeasureFn = plat::layout::MeasureFn;

// A node's rectangle in absolute window coordinates (the root's top-left corner is 0, 0).
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  bool operator==(const Rect&) const = default;
};

// "Rect { x: 0.0, y: 0.0, w: 150.0, h: 200.0 }"
std::string debug_string(const Rect& r);

struct LayoutError {
  enum class Kind : std::uint8_t { Engine };
  Kind kind = Kind::Engine;
  std::string message;  // the engine's error text

  static LayoutError engine(std::string message) { return {Kind::Engine, std::move(message)}; }
  bool operator==(const LayoutError&) const = default;
};

// "plat_layout: <message>"
std::string to_string(const LayoutError& e);
// Engine("<message>")
std::string debug_string(const LayoutError& e);

// Node rectangles by id, filled by flatten. Hand it back to the next computation to reuse its
// storage.
class ComputedLayout {
 public:
  using Map = NodeMap<Rect>;

  // The node's rectangle, or none when it was not laid out.
  std::optional<Rect> get(NodeId node) const;
  void insert(NodeId node, Rect r) { map_.insert_or_assign(node, r); }
  std::size_t size() const { return map_.size(); }
  // Entries the storage holds without growing.
  std::size_t capacity() const;
  // Room for n entries without growing.
  void reserve(std::size_t n) { map_.reserve(n); }
  // Empties the map, keeping its storage unless that exceeds four times the entries it held
  // (then it keeps room for twice as many).
  void limpiar();

 private:
  Map map_;
};

class LayoutTree {
 public:
  // An empty tree with room for 16 nodes, rounding on.
  static LayoutTree make();

  std::expected<NodeId, LayoutError> leaf(Style style);
  std::expected<NodeId, LayoutError> node(Style style, std::span<const NodeId> children);
  // Removes every node; ids handed out before become invalid.
  void clear();

  // Lays out root inside width × height without measuring leaves (they measure as zero).
  std::expected<ComputedLayout, LayoutError> compute(NodeId root, float width, float height);
  // Lays out root measuring leaves with the callback, and refills previous when given.
  std::expected<ComputedLayout, LayoutError> compute_with_measure_reciclando(
      NodeId root, float width, float height, const MeasureFn& measure,
      std::optional<ComputedLayout> previous);

  // Style changes and dirty marking of existing nodes go to the engine directly.
  plat::layout::Engine& engine() { return engine_; }
  const plat::layout::Engine& engine() const { return engine_; }

 private:
  plat::layout::Engine engine_;
};

// Writes the absolute rectangle of node and of its whole subtree (pre-order) into out, node's
// position being its location plus the parent's absolute position. An id that is not in the
// tree stops the process.
std::expected<void, LayoutError> flatten(const LayoutTree& tree, NodeId node, float parent_x,
                                         float parent_y, ComputedLayout& out);

}  // namespace vistral_layout
