// Over-layers: content drawn above the finished frame, after the runtime's GPU passes. A node
// with `over_layer` heads such a subtree (the main paint pass skips it); `paint_over` painters
// draw above everything, `paint_gpu` painters record their own GPU commands. `over_bbox` tells
// the runtime which part of the window all this can touch.
//
// With VISTRAL_DEBUG_OVER set (to anything, empty included), each over-layer painted writes an
// "[over] " line to standard error.
#pragma once

#include <cstdint>
#include <optional>

#include "plat/sys/env.hpp"
#include "vistral_compositor/render/rango.hpp"

namespace vistral_compositor::render::capas {

// Window coordinates of two corners.
struct OverBox {
  float x0 = 0.f;
  float y0 = 0.f;
  float x1 = 0.f;
  float y1 = 0.f;
  bool operator==(const OverBox&) const = default;
};

// Margin added around all over-layer content.
inline constexpr float kOverMargin = 8.f;

// Everything over-layers and `paint_over` painters can draw on, a node with a shadow counting its
// shadow (offset, grown by 3 × blur + spread), grown by 8; none when there is nothing.
std::optional<OverBox> over_bbox(std::span<const MountedNode> nodes, const ComputedLayout& layout);

struct OverOptions {
  float offset_x = 0.f;  // the over-layer scene's origin in window coordinates
  float offset_y = 0.f;
  bool debug = false;  // write the "[over] " lines; the runtime passes debug_over_enabled()
};

// Paints each over-layer subtree (nested ones as part of the outer) into `scene`, moved by
// −offset. True when at least one was painted.
bool paint_over_layers_at(plat::vector::Scene& scene, const PaintFrame& frame,
                          vistral_text::TypesetterProsa& typesetter, const OverOptions& options);
// Calls each laid-out node's `paint_over` with its rectangle moved by −offset; true when one ran.
bool paint_over_at(plat::vector::Scene& scene, std::span<const MountedNode> nodes,
                   const ComputedLayout& layout, vistral_text::TypesetterProsa& typesetter,
                   float offset_x, float offset_y);
bool has_over_painter(std::span<const MountedNode> nodes);
bool has_gpu_painter(std::span<const MountedNode> nodes);

// What a GPU painter records into.
struct GpuTarget {
  plat::gpu::Device& device;
  plat::gpu::Queue& queue;
  plat::gpu::CommandEncoder& encoder;
  const plat::gpu::TextureView& view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// Calls each laid-out node's `paint_gpu` in pre-order with its window rectangle and the target
// size; true when one ran.
bool paint_gpu(std::span<const MountedNode> nodes, const ComputedLayout& layout,
               const GpuTarget& target);

// Whether VISTRAL_DEBUG_OVER is set to a Unicode value: read once per process.
bool debug_over_enabled();
// The same rule over a given environment.
bool debug_over_from(const plat::sys::Env& env);

}  // namespace vistral_compositor::render::capas
