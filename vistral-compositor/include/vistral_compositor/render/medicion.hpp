// Measuring leaves for the layout engine: text leaves through the text engine, leaves with an
// intrinsic size by keeping their aspect ratio, everything else as 0 × 0.
//
//   auto layout = render::medicion::compute_layout(tree, mounted, 1200.f, 640.f, engine);
#pragma once

#include <expected>
#include <optional>

#include "vistral_compositor/render/montaje.hpp"

namespace vistral_compositor::render::medicion {

using Known = plat::layout::Size<std::optional<float>>;
using Available = plat::layout::Size<plat::layout::AvailableSpace>;
using ContentSize = plat::layout::Size<float>;

// Lays the text out under the width the engine offers (known width + 1; else the definite
// available width, 0 under min-content, none under max-content or with no_wrap) and returns its
// width and height. Only the horizontal components are read.
ContentSize measure_text_node(vistral_text::TypesetterProsa& engine, const TextSpec& text,
                              Known known, Available available);

// The natural size shrunk to the available width, keeping its aspect ratio.
ContentSize measure_intrinsic(IntrinsicSize size, Known known, Available available);

// The leaf measure callback of one layout: text first, then the intrinsic size, else 0 × 0.
// Holds references for the duration of the layout.
class LeafMeasure {
 public:
  LeafMeasure(const Mounted& mounted, vistral_text::TypesetterProsa& engine)
      : mounted_(mounted), engine_(engine) {}
  ContentSize operator()(Known known, Available available, NodeId node);

 private:
  const Mounted& mounted_;
  vistral_text::TypesetterProsa& engine_;
};

// Lays out the mounted root at width × height with its leaves measured, refilling `previous`.
std::expected<ComputedLayout, vistral_layout::LayoutError> compute_layout(
    LayoutTree& tree, const Mounted& mounted, float width, float height,
    vistral_text::TypesetterProsa& engine, std::optional<ComputedLayout> previous = std::nullopt);

}  // namespace vistral_compositor::render::medicion
