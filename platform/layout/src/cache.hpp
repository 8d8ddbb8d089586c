// The per-node caches: a node's layout results and a leaf's measure answers, each by the
// inputs that gave them. Looked up and filled by the context (engine.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout_io.hpp"

namespace plat::layout::detail {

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

}  // namespace plat::layout::detail
