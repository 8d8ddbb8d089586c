// One node's layout call: what a parent asks of it and what it answers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "opt_float.hpp"
#include "plat/layout/geometry.hpp"

namespace plat::layout::detail {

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

}  // namespace plat::layout::detail
