// The node store: creating and linking nodes, styles, dirty marking, the per-node caches and
// the entry point of a computation.
#include "plat/layout/engine.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "flex.hpp"
#include "internal.hpp"
#include "plat/sys/diag.hpp"

namespace plat::layout {

using detail::Cache;
using detail::CacheEntry;
using detail::Index;
using detail::LayoutInput;
using detail::LayoutOutput;
using detail::RunMode;

std::string to_string(const Error& e) {
  switch (e.kind) {
    case ErrorKind::InvalidNode:
      return fmt::format("nodo {} no válido", e.node);
    case ErrorKind::InvalidChild:
      return fmt::format("nodo hijo {} no válido", e.node);
    case ErrorKind::ChildHasParent:
      return fmt::format("el nodo {} ya tiene padre", e.node);
    case ErrorKind::RepeatedChild:
      return fmt::format("el nodo {} aparece dos veces entre los hijos", e.node);
    case ErrorKind::TooManyNodes:
      return "demasiados nodos";
  }
  return "error de layout desconocido";
}

struct Engine::Impl {
  detail::Tree tree;
};

namespace detail {

std::optional<Index> Tree::index_of(NodeId id) const {
  if ((id >> 32) != generation) return std::nullopt;
  const auto i = static_cast<Index>(id & 0xFFFFFFFFu);
  if (i >= nodes.size()) return std::nullopt;
  return i;
}

namespace {

bool same_context(const CacheEntry& e, const LayoutInput& in, bool percent) {
  if (e.sizing != in.sizing_mode ||
      e.collapsible.start != in.vertical_margins_are_collapsible.start ||
      e.collapsible.end != in.vertical_margins_are_collapsible.end) {
    return false;
  }
  return !percent ||
         (e.parent.width == in.parent_size.width && e.parent.height == in.parent_size.height);
}

// A result serves a request with the same known sizes and, in every axis they leave open, the
// same available space. A leaf without limits or aspect ratio also serves a request that fixes
// the very sizes it chose itself: its measure answers the same at the width it chose. Inlined
// into the lookup loop, which runs on every visit of a node.
[[gnu::always_inline]] inline bool entry_matches(const CacheEntry& e, const LayoutInput& in,
                                                 bool percent, bool free_leaf) {
  if (!same_context(e, in, percent)) return false;
  const Size<float> s = e.output.size;
  return (in.known_dimensions.width == e.known.width ||
          (free_leaf && !e.known.width && in.known_dimensions.width == s.width)) &&
         (in.known_dimensions.height == e.known.height ||
          (free_leaf && !e.known.height && in.known_dimensions.height == s.height)) &&
         (in.known_dimensions.width ||
          roughly_equal(e.available.width, in.available_space.width)) &&
         (in.known_dimensions.height ||
          roughly_equal(e.available.height, in.available_space.height));
}

// Inlined into its two callers, where much of a request is known at compile time.
[[gnu::always_inline]] inline const LayoutOutput* cache_get(const Cache& c, std::uint8_t mode,
                                                            const LayoutInput& in, bool leaf,
                                                            bool percent, bool free) {
  if (c.mode != mode) return nullptr;
  if (c.has_final && entry_matches(c.final_layout, in, percent, leaf && free))
    return &c.final_layout.output;
  // A leaf positions no children, so a sizing result serves a full layout as well.
  if (in.run_mode == RunMode::PerformLayout && !leaf) return nullptr;
  for (const CacheEntry& e : c.sizes) {
    if (entry_matches(e, in, percent, leaf && free)) return &e.output;
  }
  return nullptr;
}

// Written field by field into its slot: a whole entry built aside and copied would be read
// back in wider pieces than it was written, which stalls. Results are kept only after a miss,
// and no entry of the same inputs misses, so a sizing result always takes a new (or the oldest)
// entry.
void cache_put(Cache& c, std::uint8_t mode, const LayoutInput& in, const LayoutOutput& out) {
  if (c.mode != mode) {
    c.clear();
    c.mode = mode;
  }
  if (in.run_mode == RunMode::PerformLayout) {
    c.has_final = true;
    std::construct_at(&c.final_layout, in, out);
  } else if (c.sizes.size() < Cache::kSizeEntries) {
    if (c.sizes.empty()) c.sizes.reserve(4);
    c.sizes.emplace_back(in, out);
  } else {
    std::construct_at(&c.sizes[c.next_slot], in, out);
    c.next_slot = static_cast<std::uint8_t>((c.next_slot + 1) % Cache::kSizeEntries);
  }
}

}  // namespace

Context::Context(Tree& tree, const MeasureFn* measure) : tree_(tree), measure_(measure) {}
Context::~Context() = default;

Context::FlexBuffers::FlexBuffers(Context& cx) : cx_(cx) {
  if (cx.flex_depth_ == cx.flex_buffers_.size()) {
    cx.flex_buffers_.push_back(std::make_unique<flex::Buffers>());
  }
  buffers_ = cx.flex_buffers_[cx.flex_depth_++].get();
}

LayoutOutput Context::layout_child(Index n, const LayoutInput& request) {
  Node& node = tree_.nodes[n];
  if (request.run_mode == RunMode::PerformHiddenLayout) {
    hide(n);
    return {};
  }
  if (request.sizing_mode != sizing_for(n, request.sizing_mode)) {
    LayoutInput in = request;
    in.sizing_mode = SizingMode::ContentSize;
    return layout_child(n, in);
  }
  const std::uint8_t mode = measure_ ? 2 : 1;
  const bool leaf = node.children.empty();
  if (const LayoutOutput* hit =
          cache_get(node.cache, mode, request, leaf, node.percent_sized, node.free_sized)) {
    return *hit;
  }
  return compute(n, request, mode);
}

namespace {

LayoutOutput run_algorithm(Context& cx, Index n, const LayoutInput& in, Display display,
                           bool leaf) {
  if (display == Display::None) {
    for (Index c : cx.children(n))
      cx.hide(c);
    return {};
  }
  if (leaf) return compute_leaf(cx, n, in);
  if (display == Display::Flex) return compute_flexbox(cx, n, in);
  if (display == Display::Grid) return compute_grid(cx, n, in);
  return compute_block(cx, n, in);
}

}  // namespace

// The result is built in place in the caller's: a copy soon after the algorithm wrote it field
// by field would stall.
LayoutOutput Context::compute(Index n, const LayoutInput& in, std::uint8_t mode) {
  Node& node = tree_.nodes[n];
  ++node.computes;
  note_ran(n);
  if (node.cache.mode != mode) {
    node.cache.clear();
    node.cache.mode = mode;
  }
  if (in.run_mode == RunMode::PerformLayout) ++performs_;
  const std::uint64_t performs_before = performs_;
  const LayoutOutput out = run_algorithm(*this, n, in, node.display, node.children.empty());
  Cache& cache = tree_.nodes[n].cache;
  cache_put(cache, mode, in, out);
  // Sizing that laid out descendants (for their baselines) changed boxes the last full layout
  // of this node left; that layout can no longer be served.
  if (in.run_mode == RunMode::ComputeSize && performs_ != performs_before) {
    cache.has_final = false;
  }
  return out;
}

Size<float> Context::measure_child(Index n, Size<OptF> known, Size<OptF> parent,
                                   Size<AvailableSpace> available, SizingMode sizing) {
  LayoutInput in;
  in.run_mode = RunMode::ComputeSize;
  in.sizing_mode = sizing_for(n, sizing);
  in.known_dimensions = known;
  in.parent_size = parent;
  in.available_space = available;
  // A hit gives its size alone, without the rest of the result.
  const Node& node = tree_.nodes[n];
  const std::uint8_t mode = measure_ ? 2 : 1;
  if (const LayoutOutput* hit = cache_get(node.cache, mode, in, node.children.empty(),
                                          node.percent_sized, node.free_sized)) {
    return hit->size;
  }
  return compute(n, in, mode).size;
}

LayoutOutput Context::perform_child(Index n, Size<OptF> known, Size<OptF> parent,
                                    Size<AvailableSpace> available, SizingMode sizing,
                                    Line<bool> collapsible) {
  LayoutInput in;
  in.run_mode = RunMode::PerformLayout;
  in.sizing_mode = sizing_for(n, sizing);
  in.known_dimensions = known;
  in.parent_size = parent;
  in.available_space = available;
  in.vertical_margins_are_collapsible = collapsible;
  return layout_child(n, in);
}

void Context::note_ran(Index n) {
  // Only a parent that runs runs its children, so the ancestors of a node that ran ran too.
  tree_.nodes[n].ran = tree_.computation;
}

void Context::hide(Index n) {
  Node& node = tree_.nodes[n];
  tree_.unrounded[n] = Layout{};
  note_ran(n);
  node.cache.clear();
  for (Index c : node.children)
    hide(c);
}

Size<float> Context::measure_leaf(Index n, Size<OptF> known, Size<AvailableSpace> available) {
  if (!measure_) return {};
  // The same inputs get the same answer: each is asked once until the leaf is marked dirty.
  Cache& c = tree_.nodes[n].cache;
  for (const MeasureEntry& e : c.measures) {
    // The kinds of space first: they tell most of a leaf's requests apart, and cheaply.
    if (e.available.width.kind == available.width.kind &&
        e.available.height.kind == available.height.kind && e.known.width == known.width &&
        e.known.height == known.height && roughly_equal(e.available.width, available.width) &&
        roughly_equal(e.available.height, available.height)) {
      return e.size;
    }
  }
  const Size<float> size =
      (*measure_)({known.width.to_std(), known.height.to_std()}, available, tree_.id_of(n));
  const MeasureEntry entry{known, available, size};
  if (c.measures.size() < Cache::kSizeEntries) {
    c.measures.push_back(entry);
  } else {
    c.measures[c.next_measure] = entry;
    c.next_measure = static_cast<std::uint8_t>((c.next_measure + 1) % Cache::kSizeEntries);
  }
  return size;
}

}  // namespace detail

namespace {

[[noreturn]] void invalid_id(NodeId id) {
  plat::sys::write_line(plat::sys::Stream::Err,
                        fmt::format("plat_layout: el nodo {} no está en el árbol", id));
  std::abort();
}

}  // namespace

Engine::Engine() : Engine(16) {}

Engine::Engine(std::size_t capacity) : impl_(std::make_unique<Impl>()) {
  impl_->tree.nodes.reserve(capacity);
  impl_->tree.items.reserve(capacity);
  impl_->tree.unrounded.reserve(capacity);
  impl_->tree.rounded.reserve(capacity);
  impl_->tree.extras.reserve(capacity);
  impl_->tree.round_states.reserve(capacity);
}

Engine::~Engine() = default;
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

namespace {

// Takes the style by reference: each move of a style on the way into the tree costs a dozen
// vectors' and strings' moves and destruction.
std::expected<NodeId, Error> add_node(detail::Tree& t, Style&& style,
                                      std::span<const NodeId> children) {
  if (t.nodes.size() >= std::numeric_limits<Index>::max()) {
    return std::unexpected(Error{ErrorKind::TooManyNodes, 0});
  }
  const auto self = static_cast<Index>(t.nodes.size());
  std::vector<Index> kids;
  std::vector<NodeId> child_ids;
  std::vector<CacheEntry> sizes;
  std::vector<detail::MeasureEntry> measures;
  if (t.next_spare < t.spare_nodes.size()) {
    detail::Node& spare = t.spare_nodes[t.next_spare];
    kids = std::move(spare.children);
    sizes = std::move(spare.cache.sizes);
    measures = std::move(spare.cache.measures);
    child_ids = std::move(t.spare_extras[t.next_spare].child_ids);
    ++t.next_spare;
    kids.clear();
    sizes.clear();
    measures.clear();
  }
  kids.reserve(children.size());
  for (NodeId c : children) {
    const auto i = t.index_of(c);
    if (!i) return std::unexpected(Error{ErrorKind::InvalidChild, c});
    if (t.nodes[*i].parent != detail::kNoParent) {
      return std::unexpected(Error{ErrorKind::ChildHasParent, c});
    }
    for (Index k : kids) {
      if (k == *i) return std::unexpected(Error{ErrorKind::RepeatedChild, c});
    }
    kids.push_back(*i);
  }
  for (Index k : kids)
    t.nodes[k].parent = self;
  child_ids.assign(children.begin(), children.end());
  detail::Node& node = t.nodes.emplace_back();
  detail::ItemData& item = t.items.emplace_back();
  detail::derive_from_style(node, item, style);
  node.children = std::move(kids);
  node.cache.sizes = std::move(sizes);
  node.cache.measures = std::move(measures);
  t.unrounded.emplace_back();
  t.rounded.emplace_back();
  t.extras.emplace_back(std::move(style), std::move(child_ids));
  t.round_states.emplace_back();
  return t.id_of(self);
}

}  // namespace

std::expected<NodeId, Error> Engine::new_leaf(Style style) {
  return add_node(impl_->tree, std::move(style), {});
}

std::expected<NodeId, Error> Engine::new_with_children(Style style,
                                                       std::span<const NodeId> children) {
  return add_node(impl_->tree, std::move(style), children);
}

void Engine::clear() {
  auto& t = impl_->tree;
  // The nodes stay as spares; the old spares, and whatever the last tree left of them, go.
  t.spare_nodes.swap(t.nodes);
  t.spare_extras.swap(t.extras);
  t.nodes.clear();
  t.extras.clear();
  t.next_spare = 0;
  t.items.clear();
  t.unrounded.clear();
  t.rounded.clear();
  t.round_states.clear();
  t.rounded_root = detail::kNoParent;
  ++t.generation;
}

bool Engine::contains(NodeId node) const {
  return impl_->tree.index_of(node).has_value();
}

std::size_t Engine::node_count() const {
  return impl_->tree.nodes.size();
}

namespace {

Index index_or_stop(const detail::Tree& t, NodeId id) {
  const auto i = t.index_of(id);
  if (!i) invalid_id(id);
  return *i;
}

detail::Node& at(detail::Tree& t, NodeId id) {
  return t.nodes[index_or_stop(t, id)];
}

const detail::NodeExtra& extra(const detail::Tree& t, NodeId id) {
  return t.extras[index_or_stop(t, id)];
}

}  // namespace

const Style& Engine::style(NodeId node) const {
  return extra(impl_->tree, node).style;
}

std::span<const NodeId> Engine::children(NodeId node) const {
  return extra(impl_->tree, node).child_ids;
}

std::optional<NodeId> Engine::parent(NodeId node) const {
  const Index p = at(impl_->tree, node).parent;
  if (p == detail::kNoParent) return std::nullopt;
  return impl_->tree.id_of(p);
}

std::expected<void, Error> Engine::set_style(NodeId node, Style style) {
  const auto i = impl_->tree.index_of(node);
  if (!i) return std::unexpected(Error{ErrorKind::InvalidNode, node});
  if (impl_->tree.extras[*i].style == style) return {};
  detail::derive_from_style(impl_->tree.nodes[*i], impl_->tree.items[*i], style);
  impl_->tree.extras[*i].style = std::move(style);
  return mark_dirty(node);
}

std::expected<void, Error> Engine::mark_dirty(NodeId node) {
  auto& t = impl_->tree;
  const auto i = t.index_of(node);
  if (!i) return std::unexpected(Error{ErrorKind::InvalidNode, node});
  for (Index n = *i; n != detail::kNoParent; n = t.nodes[n].parent)
    t.nodes[n].cache.clear();
  return {};
}

bool Engine::dirty(NodeId node) const {
  return at(impl_->tree, node).cache.empty();
}

void Engine::set_rounding(bool on) {
  impl_->tree.rounding = on;
}

bool Engine::rounding() const {
  return impl_->tree.rounding;
}

namespace {

std::expected<void, Error> run(detail::Tree& t, NodeId root, Size<AvailableSpace> available,
                               const MeasureFn* measure) {
  const auto i = t.index_of(root);
  if (!i) return std::unexpected(Error{ErrorKind::InvalidNode, root});
  // Should the numbers wrap, an old mark passing for this computation's only rounds more.
  ++t.computation;
  detail::Context cx(t, measure);
  detail::compute_root(cx, *i, available);
  if (t.rounding) {
    detail::round_layout(t, *i);
  } else {
    // Unrounded boxes change unseen: the next rounding pass redoes every box.
    t.rounded_root = detail::kNoParent;
  }
  return {};
}

}  // namespace

std::expected<void, Error> Engine::compute_layout(NodeId root, Size<AvailableSpace> available) {
  return run(impl_->tree, root, available, nullptr);
}

std::expected<void, Error> Engine::compute_layout(NodeId root, Size<AvailableSpace> available,
                                                  const MeasureFn& measure) {
  return run(impl_->tree, root, available, &measure);
}

const Layout& Engine::layout(NodeId node) const {
  const Index i = index_or_stop(impl_->tree, node);
  return impl_->tree.rounding ? impl_->tree.rounded[i] : impl_->tree.unrounded[i];
}

const Layout& Engine::unrounded_layout(NodeId node) const {
  return impl_->tree.unrounded[index_or_stop(impl_->tree, node)];
}

std::uint64_t Engine::compute_count(NodeId node) const {
  return at(impl_->tree, node).computes;
}

}  // namespace plat::layout
