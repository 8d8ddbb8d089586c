// The flexbox algorithm's working state, shared by its two halves: sizing along the main
// axis (flex.cpp) and cross sizes, alignment and placement (flex_align.cpp).
#pragma once

#include <vector>

#include "internal.hpp"

namespace plat::layout::detail::flex {

struct Item {
  // Every field written once, by its own store: a value-initialised item is cleared first with a
  // slow block store.
  Item(Index n, const ResolvedBox& box, const ItemStyle& s, AlignItems align_items)
      : node(n),
        size(box.sizes.size),
        min_size(box.sizes.min),
        max_size(box.sizes.max),
        inset(box.inset),
        margin(box.margin),
        margin_is_auto(s.margin_is_auto),
        padding(box.padding),
        border(box.border),
        align_self(s.align_self.value_or(align_items)),
        overflow(s.overflow),
        flex_grow(s.flex_grow),
        flex_shrink(s.flex_shrink) {}

  Index node = 0;
  Size<OptF> size{};
  Size<OptF> min_size{};
  Size<OptF> max_size{};
  Sides<OptF> inset{};
  Sides<float> margin{};
  Sides<bool> margin_is_auto{};
  Sides<float> padding{};
  Sides<float> border{};
  AlignItems align_self = AlignItems::Stretch;
  Point<Overflow> overflow{};
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;

  float flex_basis = 0.0f;        // border-box flex base size
  float inner_flex_basis = 0.0f;  // flex base size without padding and border
  float resolved_min_main = 0.0f;
  bool min_pending = false;  // automatic minimum not measured yet
  AvailableSpace min_cross_space{};
  float violation = 0.0f;
  bool frozen = false;
  float content_flex_fraction = 0.0f;
  Size<float> hypothetical_inner{};
  Size<float> hypothetical_outer{};
  Size<float> target{};
  Size<float> outer_target{};
  float baseline = 0.0f;
  float offset_main = 0.0f;
  float offset_cross = 0.0f;

  // The content size measured for the flex base size and the request's open spaces: a content
  // contribution asking the same takes it from here.
  bool base_measured = false;
  AvailableKind base_main_kind = AvailableKind::MaxContent;
  AvailableSpace base_cross{};
  Size<float> base_content{};
};

struct FlexLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  float cross_size = 0.0f;
  float offset_cross = 0.0f;
};

struct Constants {
  bool row = true;
  bool reverse = false;
  bool wrap = false;
  bool wrap_reverse = false;
  Size<OptF> min_size{};
  Size<OptF> max_size{};
  Sides<float> margin{};
  Sides<float> border{};
  Sides<float> content_box_inset{};  // padding, border and scroll bar gutter
  Point<float> scrollbar_gutter{};
  Size<float> gap{};
  AlignItems align_items = AlignItems::Stretch;
  AlignContent align_content = AlignContent::Stretch;
  std::optional<AlignContent> justify_content;
  Size<OptF> node_outer_size{};
  Size<OptF> node_inner_size{};
  Size<float> container_size{};
  Size<float> inner_container_size{};
};

// A flex container's working lists, kept by the computation for reuse by later containers at
// the same depth.
struct Buffers {
  std::vector<Item> items;
  std::vector<FlexLine> lines;
};

inline float gap_sum(float gap, std::size_t count) {
  return count < 2 ? 0.0f : gap * static_cast<float>(count - 1);
}

// Distributed alignments fall back when there is one item or no room to distribute.
AlignContent alignment_fallback(float free_space, std::size_t count, AlignContent mode);
// Offset before an item (or line): the first gets the leading space, the others a gap plus
// their share of the free space.
float alignment_offset(float free_space, std::size_t count, float gap, AlignContent mode,
                       bool reversed, bool first);

// Main-axis half.
void generate_items(Context& cx, Index node, const Constants& k, std::vector<Item>& items);
void determine_flex_base_size(Context& cx, const Constants& k, Size<AvailableSpace> available,
                              std::vector<Item>& items);
void collect_lines(const Constants& k, Size<AvailableSpace> available, std::vector<Item>& items,
                   std::vector<FlexLine>& lines);
void determine_container_main_size(Context& cx, Size<AvailableSpace> available,
                                   std::vector<FlexLine>& lines, std::vector<Item>& items,
                                   Constants& k);
// Measures a pending automatic minimum size.
void resolve_auto_min(Context& cx, Item& it, const Constants& k);
void resolve_flexible_lengths(Context& cx, const FlexLine& line, std::vector<Item>& items,
                              const Constants& k);

// Cross-axis half.
void determine_hypothetical_cross_size(Context& cx, const FlexLine& line, std::vector<Item>& items,
                                       const Constants& k, Size<AvailableSpace> available,
                                       Size<OptF> node_size);
void calculate_baselines(Context& cx, Size<OptF> node_size, Size<AvailableSpace> available,
                         const std::vector<FlexLine>& lines, std::vector<Item>& items,
                         const Constants& k);
void calculate_cross_size(std::vector<FlexLine>& lines, const std::vector<Item>& items,
                          Size<OptF> node_size, const Constants& k);
void handle_align_content_stretch(std::vector<FlexLine>& lines, Size<OptF> node_size,
                                  const Constants& k);
void determine_used_cross_size(Context& cx, const std::vector<FlexLine>& lines,
                               std::vector<Item>& items, const Constants& k);
void distribute_remaining_free_space(const std::vector<FlexLine>& lines, std::vector<Item>& items,
                                     const Constants& k);
void resolve_cross_axis_auto_margins(const std::vector<FlexLine>& lines, std::vector<Item>& items,
                                     const Constants& k);
float determine_container_cross_size(const std::vector<FlexLine>& lines, Size<OptF> node_size,
                                     Constants& k);
void align_lines(std::vector<FlexLine>& lines, const Constants& k, float total_cross);
Size<float> final_layout_pass(Context& cx, std::vector<FlexLine>& lines, std::vector<Item>& items,
                              const Constants& k);
Size<float> layout_absolute_children(Context& cx, Index node, const Constants& k);

}  // namespace plat::layout::detail::flex
