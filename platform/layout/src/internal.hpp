// Shared pieces of the layout algorithms: optional-float arithmetic, style resolution, the
// inputs and outputs of one node's layout, the node store with its caches, and the entry
// points each algorithm file provides.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "opt_float.hpp"
#include "plat/layout/engine.hpp"

namespace plat::layout::detail {

using Index = std::uint32_t;
inline constexpr Index kNoParent = 0xFFFFFFFFu;

// --- optional arithmetic: an absent operand leaves the other value as it is ---
inline OptF add(OptF a, OptF b) {
  return a && b ? OptF(*a + *b) : a;
}
inline OptF sub(OptF a, OptF b) {
  return a && b ? OptF(*a - *b) : a;
}
inline OptF max_of(OptF a, OptF b) {
  return a && b ? OptF(std::max(*a, *b)) : a;
}
inline OptF min_of(OptF a, OptF b) {
  return a && b ? OptF(std::min(*a, *b)) : a;
}
inline float max_of(float a, OptF b) {
  return b ? std::max(a, *b) : a;
}
inline float min_of(float a, OptF b) {
  return b ? std::min(a, *b) : a;
}
// CSS clamping: the maximum applies first and the minimum wins over it.
inline float clamp(float v, OptF lo, OptF hi) {
  return max_of(min_of(v, hi), lo);
}
inline OptF clamp(OptF v, OptF lo, OptF hi) {
  return v ? OptF(clamp(*v, lo, hi)) : v;
}

template <class T, class F>
Size<T> map(Size<T> s, F f) {
  return {f(s.width), f(s.height)};
}
inline Size<OptF> add(Size<OptF> a, Size<float> b) {
  return {add(a.width, b.width), add(a.height, b.height)};
}
inline Size<OptF> sub(Size<OptF> a, Size<float> b) {
  return {sub(a.width, b.width), sub(a.height, b.height)};
}
inline Size<OptF> clamp(Size<OptF> v, Size<OptF> lo, Size<OptF> hi) {
  return {clamp(v.width, lo.width, hi.width), clamp(v.height, lo.height, hi.height)};
}
inline Size<OptF> max_of(Size<OptF> a, Size<float> b) {
  return {max_of(a.width, b.width), max_of(a.height, b.height)};
}
// a where present, else b.
inline Size<OptF> or_else(Size<OptF> a, Size<OptF> b) {
  return {a.width ? a.width : b.width, a.height ? a.height : b.height};
}
inline Size<float> value_or(Size<OptF> a, Size<float> b) {
  return {a.width.value_or(b.width), a.height.value_or(b.height)};
}
inline Size<OptF> some(Size<float> s) {
  return {s.width, s.height};
}
inline Size<float> max_of(Size<float> a, Size<float> b) {
  return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

inline AvailableSpace sub(AvailableSpace a, float b) {
  return a.is_definite() ? AvailableSpace::definite(a.value - b) : a;
}
inline AvailableSpace clamp(AvailableSpace a, OptF lo, OptF hi) {
  return a.is_definite() ? AvailableSpace::definite(clamp(a.value, lo, hi)) : a;
}
// A known size turns the available space definite.
inline AvailableSpace set(AvailableSpace a, OptF v) {
  return v ? AvailableSpace::definite(*v) : a;
}
inline bool roughly_equal(AvailableSpace a, AvailableSpace b) {
  if (a.kind != b.kind) return false;
  return a.kind != AvailableKind::Definite || std::abs(a.value - b.value) < 1e-6f;
}

inline float horizontal(const Sides<float>& s) {
  return s.left + s.right;
}
inline float vertical(const Sides<float>& s) {
  return s.top + s.bottom;
}
inline Size<float> sum_axes(const Sides<float>& s) {
  return {horizontal(s), vertical(s)};
}
inline Sides<float> operator+(const Sides<float>& a, const Sides<float>& b) {
  return {a.left + b.left, a.right + b.right, a.top + b.top, a.bottom + b.bottom};
}

// --- axis helpers: row means the main axis is horizontal ---
template <class T>
T& main_of(Size<T>& s, bool row) {
  return row ? s.width : s.height;
}
template <class T>
T& cross_of(Size<T>& s, bool row) {
  return row ? s.height : s.width;
}
// Read by value, so that a size built in registers can stay there.
template <class T>
T main_of(const Size<T>& s, bool row) {
  return row ? s.width : s.height;
}
template <class T>
T cross_of(const Size<T>& s, bool row) {
  return row ? s.height : s.width;
}
template <class T>
Size<T> from_main_cross(T main, T cross, bool row) {
  return row ? Size<T>{main, cross} : Size<T>{cross, main};
}
template <class T>
T& main_start(Sides<T>& s, bool row) {
  return row ? s.left : s.top;
}
template <class T>
T& main_end(Sides<T>& s, bool row) {
  return row ? s.right : s.bottom;
}
template <class T>
T& cross_start(Sides<T>& s, bool row) {
  return row ? s.top : s.left;
}
template <class T>
T& cross_end(Sides<T>& s, bool row) {
  return row ? s.bottom : s.right;
}
template <class T>
T main_start(const Sides<T>& s, bool row) {
  return row ? s.left : s.top;
}
template <class T>
T main_end(const Sides<T>& s, bool row) {
  return row ? s.right : s.bottom;
}
template <class T>
T cross_start(const Sides<T>& s, bool row) {
  return row ? s.top : s.left;
}
template <class T>
T cross_end(const Sides<T>& s, bool row) {
  return row ? s.bottom : s.right;
}
inline float main_sum(const Sides<float>& s, bool row) {
  return row ? horizontal(s) : vertical(s);
}
inline float cross_sum(const Sides<float>& s, bool row) {
  return row ? vertical(s) : horizontal(s);
}

// --- style resolution ---
inline OptF resolve(Dimension d, OptF basis) {
  if (d.unit == Unit::Length) return d.value;
  if (d.unit == Unit::Percent && basis) return *basis * d.value;
  return std::nullopt;
}
inline float resolve_or_zero(Dimension d, OptF basis) {
  return resolve(d, basis).value_or(0.0f);
}
inline float resolve_or_zero(LengthPercentage d, OptF basis) {
  if (d.unit == Unit::Percent) return basis ? *basis * d.value : 0.0f;
  return d.value;
}
inline Size<OptF> resolve(Size<Dimension> s, Size<OptF> basis) {
  return {resolve(s.width, basis.width), resolve(s.height, basis.height)};
}
// Margins (auto as absent) against the containing block's width.
inline Sides<OptF> resolve_margin(const Sides<Dimension>& m, OptF width) {
  return {resolve(m.left, width), resolve(m.right, width), resolve(m.top, width),
          resolve(m.bottom, width)};
}
// Auto margins and insets as zero; every side against the containing block's width.
inline Sides<float> resolve_sides(const Sides<Dimension>& s, OptF width) {
  return {resolve_or_zero(s.left, width), resolve_or_zero(s.right, width),
          resolve_or_zero(s.top, width), resolve_or_zero(s.bottom, width)};
}
inline Sides<float> resolve_sides(const Sides<LengthPercentage>& s, OptF width) {
  return {resolve_or_zero(s.left, width), resolve_or_zero(s.right, width),
          resolve_or_zero(s.top, width), resolve_or_zero(s.bottom, width)};
}
// Fills one missing side of a size from the other and the aspect ratio.
Size<OptF> apply_aspect_ratio(Size<OptF> s, std::optional<float> ratio);
inline bool is_scroll_container(Overflow o) {
  return o == Overflow::Hidden || o == Overflow::Scroll;
}
// The reserved scroll bar room: x is the width taken from the right, y from the bottom.
template <class S>  // Style or ItemStyle
Point<float> scrollbar_gutter(const S& s) {
  return {s.overflow.y == Overflow::Scroll ? s.scrollbar_width : 0.0f,
          s.overflow.x == Overflow::Scroll ? s.scrollbar_width : 0.0f};
}
// Padding plus border, against the containing block's width.
inline Sides<float> padding_border(const Style& s, OptF width) {
  return resolve_sides(s.padding, width) + resolve_sides(s.border, width);
}

// A style's size, min and max resolved against the parent, with aspect ratio and
// box-sizing applied: all as border-box sizes.
struct ResolvedSizes {
  Size<OptF> size;
  Size<OptF> min;
  Size<OptF> max;
};
// Per axis, the minimum where the maximum does not exceed it: the minimum then decides the size.
inline Size<OptF> min_over_max(const ResolvedSizes& r) {
  return {
      r.min.width && r.max.width && *r.max.width <= *r.min.width ? r.min.width : std::nullopt,
      r.min.height && r.max.height && *r.max.height <= *r.min.height ? r.min.height : std::nullopt};
}
ResolvedSizes resolve_sizes_with_ratio(const Style& s, Size<OptF> parent, Size<float> adjust);
inline ResolvedSizes resolve_sizes(const Style& s, Size<OptF> parent, Size<float> pb_sum) {
  const Size<float> adjust = s.box_sizing == BoxSizing::ContentBox ? pb_sum : Size<float>{};
  if (s.aspect_ratio) return resolve_sizes_with_ratio(s, parent, adjust);
  return {add(resolve(s.size, parent), adjust), add(resolve(s.min_size, parent), adjust),
          add(resolve(s.max_size, parent), adjust)};
}

// A style's box values against a containing block: padding, border, margins (auto as zero),
// insets (auto as absent) and the border-box sizes.
struct ResolvedBox {
  Sides<float> padding;
  Sides<float> border;
  Sides<float> margin;
  Sides<OptF> inset;
  ResolvedSizes sizes;
};
ResolvedBox resolve_box(const Style& s, Size<OptF> parent);

// Whether a style's own box depends on its parent's size through percentages.
bool percent_sized(const Style& s);
// Whether a style's box values need no containing block: no percentage among them.
bool fixed_box(const Style& s);
// Whether a style sets no minimum, maximum or aspect ratio.
bool free_sized(const Style& s);
// Whether a style sets no size, minimum, maximum or aspect ratio: a flex container then sizes
// alike whether or not its own size styles apply.
bool auto_sized(const Style& s);

// --- one node's layout call ---
enum class RunMode : std::uint8_t { PerformLayout, ComputeSize, PerformHiddenLayout };
// ContentSize ignores the node's own size styles (the parent has applied them).
enum class SizingMode : std::uint8_t { ContentSize, InherentSize };

struct LayoutInput {
  RunMode run_mode = RunMode::PerformLayout;
  SizingMode sizing_mode = SizingMode::InherentSize;
  Size<OptF> known_dimensions{};
  Size<OptF> parent_size{};
  Size<AvailableSpace> available_space{};
  Line<bool> vertical_margins_are_collapsible{false, false};
};

// The collapsed set of adjoining vertical margins.
struct MarginSet {
  float positive = 0.0f;
  float negative = 0.0f;

  static MarginSet from(float m) { return m >= 0.0f ? MarginSet{m, 0.0f} : MarginSet{0.0f, m}; }
  MarginSet with(float m) const {
    return m >= 0.0f ? MarginSet{std::max(positive, m), negative}
                     : MarginSet{positive, std::min(negative, m)};
  }
  MarginSet with(MarginSet o) const {
    return {std::max(positive, o.positive), std::min(negative, o.negative)};
  }
  float resolve() const { return positive + negative; }
};

struct LayoutOutput {
  Size<float> size{};
  Size<float> content_size{};
  std::optional<float> first_baseline;  // from the top of the border box
  MarginSet top_margin{};
  MarginSet bottom_margin{};
  bool margins_can_collapse_through = false;

  static LayoutOutput of_size(Size<float> s) {
    LayoutOutput o;
    o.size = s;
    return o;
  }
};

// --- per-node caches ---
struct CacheEntry {
  CacheEntry() = default;
  // Built in place field by field, without clearing it first.
  CacheEntry(const LayoutInput& in, const LayoutOutput& out)
      : sizing(in.sizing_mode),
        collapsible(in.vertical_margins_are_collapsible),
        known(in.known_dimensions),
        parent(in.parent_size),
        available(in.available_space),
        output(out) {}

  SizingMode sizing = SizingMode::InherentSize;
  Line<bool> collapsible{false, false};
  Size<OptF> known{};
  Size<OptF> parent{};  // compared only for styles with percentages
  Size<AvailableSpace> available{};
  LayoutOutput output{};
};

// One answer of the measure callback, by its exact inputs.
struct MeasureEntry {
  Size<OptF> known{};
  Size<AvailableSpace> available{};
  Size<float> size{};
};

struct Cache {
  // Sizing results kept per node; past this many the oldest is replaced.
  static constexpr std::size_t kSizeEntries = 16;
  std::uint8_t mode = 0;  // 1 without a measure callback, 2 with one; 0 when empty
  bool has_final = false;
  std::uint8_t next_slot = 0;  // oldest entry, replaced when full
  CacheEntry final_layout{};   // the last full layout: the children's boxes match it
  std::vector<CacheEntry> sizes;
  std::uint8_t next_measure = 0;
  std::vector<MeasureEntry> measures;  // leaves only

  bool empty() const { return mode == 0; }
  void clear() {
    mode = 0;
    has_final = false;
    next_slot = 0;
    sizes.clear();
    next_measure = 0;
    measures.clear();
  }
};

// What a parent reads of a child's style on every pass over its items, and a leaf of its own.
struct ItemStyle {
  Display display = Display::Flex;
  Position position = Position::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  Point<Overflow> overflow{};
  std::optional<AlignItems> align_self;
  Sides<bool> margin_is_auto{};
  Dimension flex_basis{};
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  float scrollbar_width = 0.0f;
  std::optional<float> aspect_ratio;
  Size<bool> size_is_auto{};
  Size<Dimension> max_size{};
};

// What a parent reads of a child on every pass over its items. Kept apart from the nodes so
// that siblings' values sit side by side.
struct ItemData {
  ItemStyle style{};
  ResolvedBox box{};  // for any containing block where the node's fixed_box is set
};

// The part of a node a computation looks at on every visit, kept small so that a tree's nodes
// stay close.
struct Node {
  bool percent_sized = false;  // the style resolves something against the parent's size
  bool free_sized = false;     // no minimum, maximum or aspect ratio
  bool auto_sized = false;     // free_sized and no size either
  bool fixed_box = false;      // the item data's box serves any containing block
  bool plain_box = false;      // fixed_box, free_sized, no padding, border or scroll bar gutter
  Display display = Display::Flex;
  Index parent = kNoParent;
  std::vector<Index> children;
  Cache cache;
  std::uint64_t computes = 0;
};

// The rest: the style as given and the ids of the children.
struct NodeExtra {
  Style style;
  std::vector<NodeId> child_ids;
};

// Fills the node's values derived from its style.
void derive_from_style(Node& node, ItemData& item, const Style& s);

struct Tree {
  // By node index:
  std::vector<Node> nodes;
  std::vector<ItemData> items;
  std::vector<Layout> unrounded;
  std::vector<Layout> rounded;
  std::vector<NodeExtra> extras;
  std::uint32_t generation = 0;
  bool rounding = true;

  NodeId id_of(Index i) const { return (std::uint64_t{generation} << 32) | i; }
  std::optional<Index> index_of(NodeId id) const;
};

namespace flex {
struct Buffers;
}

// One computation: the tree, the measure callback and the cache mode in use.
class Context {
 public:
  Context(Tree& tree, const MeasureFn* measure);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const Style& style(Index n) const { return tree_.extras[n].style; }
  const ItemStyle& item_style(Index n) const { return tree_.items[n].style; }
  // The node's box values against this containing block, resolved once where they can be.
  // Read in place where the stored values serve, else resolved into `scratch`.
  const ResolvedBox& box(Index n, Size<OptF> parent, ResolvedBox& scratch) const {
    if (tree_.nodes[n].fixed_box) return tree_.items[n].box;
    scratch = resolve_box(tree_.extras[n].style, parent);
    return scratch;
  }
  // The box values stored with the item data; only for a node whose fixed_box is set.
  const ResolvedBox& stored_box(Index n) const { return tree_.items[n].box; }
  bool plain_leaf(Index n) const {
    const Node& node = tree_.nodes[n];
    return node.plain_box && node.children.empty();
  }
  const std::vector<Index>& children(Index n) const { return tree_.nodes[n].children; }
  void set_layout(Index n, const Layout& l) { tree_.unrounded[n] = l; }
  // The node's box, to be written in place.
  Layout& layout_of(Index n) { return tree_.unrounded[n]; }

  // Lays out (or sizes) a child, through its cache.
  LayoutOutput layout_child(Index n, const LayoutInput& in);
  // Without size styles of its own, a leaf or a flex container gives the same answer in both
  // sizing modes; its results are then all asked and kept as content sizes, so that one cached
  // answer serves both. Callers building a request set it so, sparing layout_child a copy.
  SizingMode sizing_for(Index n, SizingMode requested) const {
    const Node& node = tree_.nodes[n];
    return node.auto_sized && (node.children.empty() || node.display == Display::Flex)
               ? SizingMode::ContentSize
               : requested;
  }
  Size<float> measure_child(Index n, Size<OptF> known, Size<OptF> parent,
                            Size<AvailableSpace> available, SizingMode sizing);
  LayoutOutput perform_child(Index n, Size<OptF> known, Size<OptF> parent,
                             Size<AvailableSpace> available, SizingMode sizing,
                             Line<bool> collapsible);
  // Working lists for one flex container, held until the lease ends; nested containers get
  // their own.
  class FlexBuffers {
   public:
    explicit FlexBuffers(Context& cx);
    ~FlexBuffers() { --cx_.flex_depth_; }
    FlexBuffers(const FlexBuffers&) = delete;
    FlexBuffers& operator=(const FlexBuffers&) = delete;
    flex::Buffers* operator->() const { return buffers_; }

   private:
    Context& cx_;
    flex::Buffers* buffers_;
  };
  FlexBuffers flex_buffers() { return FlexBuffers(*this); }

  // Zero boxes for a hidden subtree.
  void hide(Index n);
  // The leaf's measure callback, or zero without one.
  Size<float> measure_leaf(Index n, Size<OptF> known, Size<AvailableSpace> available);

 private:
  // Runs the node's algorithm (a cache miss) and keeps the result.
  LayoutOutput compute(Index n, const LayoutInput& in, std::uint8_t mode);

  Tree& tree_;
  const MeasureFn* measure_;
  std::uint64_t performs_ = 0;  // full layouts run so far in this computation
  std::vector<std::unique_ptr<flex::Buffers>> flex_buffers_;  // by nesting depth
  std::size_t flex_depth_ = 0;
};

// An absolutely positioned box laid out inside its containing block (`area`, the padding box):
// its size and used margins; the caller places it.
struct AbsoluteBox {
  Size<float> size{};
  Size<float> content_size{};
  Sides<float> margin{};
  Sides<float> padding{};
  Sides<float> border{};
  Sides<OptF> inset{};  // resolved against the containing block
};
AbsoluteBox layout_absolute_box(Context& cx, Index child, Size<float> area, Size<OptF> parent);
// Offset in the containing block along one axis: from the start inset, else from the end
// inset, else the static position.
float place_absolute(OptF start_inset, OptF end_inset, float margin_start, float margin_end,
                     float extent, float size, float static_position);

// --- the algorithms ---
LayoutOutput compute_flexbox(Context& cx, Index node, const LayoutInput& in);
LayoutOutput compute_block(Context& cx, Index node, const LayoutInput& in);
LayoutOutput compute_leaf(Context& cx, Index node, const LayoutInput& in);
void compute_root(Context& cx, Index root, Size<AvailableSpace> available);
void round_layout(Tree& tree, Index root);

}  // namespace plat::layout::detail
