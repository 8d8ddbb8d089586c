// The layout engine: a tree of styled nodes laid out with CSS flexbox, grid, block layout and
// absolute positioning, leaves measured through a callback, boxes rounded to whole pixels.
// Results are cached per node between computations until the node or a descendant is
// marked dirty.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "plat/layout/geometry.hpp"
#include "plat/layout/style.hpp"

namespace plat::layout {

// Identifies a node until the next clear(): ids handed out before a clear are refused after it.
using NodeId = std::uint64_t;

// A node's box after layout; location is relative to the parent's border box.
struct Layout {
  Point<float> location;
  Size<float> size;
  Size<float> content_size;  // extent of the content, for scrolling
  Sides<float> border;
  Sides<float> padding;
  Sides<float> margin;
};

// Sizes a leaf's content box. known: content sizes already fixed by the style; available:
// the room for the content box. Returns the content size.
class MeasureFn {
 public:
  template <class F>
  MeasureFn(F& f)  // NOLINT: a reference to any callable of the right shape
      : object_(&f),
        call_([](void* o, float width, float height, unsigned known, Size<AvailableSpace> available,
                 NodeId node) {
          const Size<std::optional<float>> sizes{
              known & 1u ? std::optional<float>(width) : std::nullopt,
              known & 2u ? std::optional<float>(height) : std::nullopt};
          return (*static_cast<F*>(o))(sizes, available, node);
        }) {}
  Size<float> operator()(Size<std::optional<float>> known, Size<AvailableSpace> available,
                         NodeId node) const {
    return call_(object_, known.width.value_or(0.0f), known.height.value_or(0.0f),
                 (known.width ? 1u : 0u) | (known.height ? 2u : 0u), available, node);
  }

 private:
  // The known sizes travel as plain floats and flags: a std::optional<float> passed by value
  // goes through memory in pieces, which stalls every call.
  void* object_;
  Size<float> (*call_)(void*, float, float, unsigned, Size<AvailableSpace>, NodeId);
};

enum class ErrorKind : std::uint8_t {
  InvalidNode,     // the id names no live node
  InvalidChild,    // a child id names no live node
  ChildHasParent,  // the child already belongs to a parent
  RepeatedChild,   // the same child twice in one list
  TooManyNodes,    // ids exhausted
};

struct Error {
  ErrorKind kind;
  NodeId node;
  bool operator==(const Error&) const = default;
};

// "nodo 5 no válido", "nodo hijo 5 no válido", "el nodo 5 ya tiene padre", ...
std::string to_string(const Error& e);

class Engine {
 public:
  // An empty tree with room for 16 nodes; rounding on.
  Engine();
  explicit Engine(std::size_t capacity);
  ~Engine();
  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;

  // A childless node.
  std::expected<NodeId, Error> new_leaf(Style style);
  // A node with these children in this order; each child must be live and parentless.
  std::expected<NodeId, Error> new_with_children(Style style, std::span<const NodeId> children);
  // Drops every node; earlier ids become invalid.
  void clear();

  bool contains(NodeId node) const;
  std::size_t node_count() const;

  // Readers take a live id; any other id is a programming error that stops the process.
  const Style& style(NodeId node) const;
  std::span<const NodeId> children(NodeId node) const;
  std::optional<NodeId> parent(NodeId node) const;

  // Replaces the style; a different style marks the node dirty, an equal one keeps its cache.
  std::expected<void, Error> set_style(NodeId node, Style style);
  // Drops the cached results of the node and of every ancestor.
  std::expected<void, Error> mark_dirty(NodeId node);
  bool dirty(NodeId node) const;

  void set_rounding(bool on);
  bool rounding() const;

  // Lays out the subtree of root inside the available space; leaves measure as zero.
  std::expected<void, Error> compute_layout(NodeId root, Size<AvailableSpace> available);
  // The same with leaves measured by the callback. Cached results of one kind of computation
  // (with or without a callback) never serve the other.
  std::expected<void, Error> compute_layout(NodeId root, Size<AvailableSpace> available,
                                            const MeasureFn& measure);

  // The box of the last computation: rounded when rounding is on.
  const Layout& layout(NodeId node) const;
  const Layout& unrounded_layout(NodeId node) const;
  // How many times a layout algorithm ran for the node (cache misses), for tests and tuning.
  std::uint64_t compute_count(NodeId node) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::layout
